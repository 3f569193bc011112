#version 150
// The area pick: the colours under the brush shape at the pick point, one
// tile's share per pass, into the pick-area texture (side "size"). Texel i
// is document pixel floor(X1) + i. Inside the shape a texel holds the
// colour the brush would pick up there and the shape's cover times that
// colour's weight as alpha; the brush's dirt colour shows through where
// nothing is picked up.
in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D formTexture;
uniform sampler2D mTexture;
uniform sampler2D layTexture;
uniform sampler2D underTexture;
uniform sampler2D selectTexture;
uniform int dcd_select;
uniform vec4 outsidelayer;  // the layer outside the selection: nothing, or a mask's background
uniform float texsize;
uniform float texposx, texposy;
uniform float docc_width, docc_height;
uniform float X1, Y1;
uniform float brush_size;
uniform int size;
uniform int brush_brmode;
uniform int brush_pickunder;
uniform float brush_transparency_cur;
uniform int dilurfl;
uniform vec4 brush_curcolor;
uniform vec4 brush_dirtycolor;
uniform int brush_dirty;
uniform float cosm, sinm;
uniform float revertw, reverth;

// The brush shape's cover at offset d from the centre.
float cover(vec2 d) {
  float R = brush_size * 0.5;
  if (brush_brmode == 2) {
    vec2 q = vec2(d.x * cosm - d.y * sinm, d.x * sinm + d.y * cosm) * vec2(revertw, reverth);
    vec2 uv = q / max(R * 2.0, 1.0) + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 0.0;
    return textureLod(formTexture, uv, 0.0).r;
  }
  float r = length(d);
  return clamp(R + 0.5 - r, 0.0, 1.0);
}

void main() {
  ivec2 i = ivec2(gl_FragCoord.xy);
  vec2 P = floor(vec2(X1, Y1)) + vec2(i);
  vec2 t = P - vec2(texposx, texposy);
  if (t.x < 0.0 || t.y < 0.0 || t.x >= texsize || t.y >= texsize) discard;
  vec2 centre = vec2(X1, Y1) + vec2(brush_size * 0.5 + 2.0);
  float k = cover(P + 0.5 - centre);
  vec3 dirt = brush_dirty != 0 ? brush_dirtycolor.rgb : brush_curcolor.rgb;
  fragColor = vec4(dirt, 0.0);
  if (k <= 0.0) return;
  if (P.x < 0.0 || P.y < 0.0 || P.x >= docc_width || P.y >= docc_height) return;
  ivec2 tt = ivec2(t);
  vec4 s = texelFetch(mTexture, tt, 0);
  vec4 l = texelFetch(layTexture, tt, 0);
  // A pixel not wholly selected is to the pick what it is to a dab's
  // pick-up: mixing with the layer only an unselected one is passed over,
  // picking up the whole picture every one is, and otherwise the layer
  // there counts as empty (a mask as its background, wholly there).
  float sel = dcd_select != 0 ? texelFetch(selectTexture, tt, 0).r : 1.0;
  if (dilurfl != 0) {
    if (sel < 0.001) return;
  } else if (sel < 0.999) {
    if (brush_pickunder != 0) return;
    l = outsidelayer;
  }
  vec3 c;
  float w;
  if (dilurfl != 0) {
    c = s.rgb;
    w = s.a;
  } else if (brush_pickunder != 0) {
    vec3 u = texelFetch(underTexture, tt, 0).rgb;
    c = (l.rgb * l.a + u * (1.0 - l.a)) * (1.0 - s.a) + s.rgb * s.a;
    w = 1.0;
  } else {
    w = s.a + l.a - s.a * l.a;
    c = w > 0.001 ? (l.rgb * l.a * (1.0 - s.a) + s.rgb * s.a) / w : dirt;
  }
  // Where little is picked up the brush's own colour shows.
  fragColor = vec4(mix(dirt, c, w), k * max(w, brush_transparency_cur));
}
