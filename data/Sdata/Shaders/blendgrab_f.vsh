#version 150
// The canvas under a colour-mixing dab, one tile's share per pass, into the
// blend square at the origin of the blend texture. Texel i of the square is
// document pixel floor(X1) + i; the square is one texel wider than the dab
// box, since the pick-up disc reaches one pixel past the box's far side.
// Each texel holds what the pixel adds to the pick-up sums: its colour
// times its weight (0..1 per channel) in rgb and the weight in alpha; a
// pixel the dab does not pick up from holds 0. The mixing reduction then
// forms the weighted average; the CPU pick-up is the reference.
in vec2 texCoords;
out vec4 fragColor;

uniform sampler2D formTexture;
uniform sampler2D mTexture;      // the tile's stroke
uniform sampler2D layTexture;    // the tile's layer
uniform sampler2D underTexture;  // the tile's picture below the layer
uniform sampler2D selectTexture;
uniform int dcd_select;
uniform vec4 outsidelayer;       // the layer outside the selection: nothing, or a mask's background
uniform float texsize;
uniform float texposx, texposy;  // the tile's corner in document pixels
uniform float docc_width, docc_height;
uniform float X1, Y1;            // the dab box corner in document pixels
uniform float dabx, daby;        // the dab centre
uniform float brush_size;
uniform int brush_pickunder;     // the brush picks up the whole picture
uniform int dilurfl;             // the stroke mixes with the layer itself
uniform int blur_enable;
uniform int brush_brmode;        // 2: a form, which picks up where its bitmap covers
uniform sampler2D pickmask;      // the form's pick-up cells over its box
uniform vec2 maskorigin;         // the box's corner in document pixels
uniform int maskside;

void main() {
  ivec2 i = ivec2(gl_FragCoord.xy);
  vec2 P = floor(vec2(X1, Y1)) + vec2(i);
  vec2 t = P - vec2(texposx, texposy);
  // Texels of another tile's share are written by that tile's pass.
  if (t.x < 0.0 || t.y < 0.0 || t.x >= texsize || t.y >= texsize) discard;
  fragColor = vec4(0.0);
  if (P.x < 0.0 || P.y < 0.0 || P.x >= docc_width || P.y >= docc_height) return;
  if (brush_brmode == 2) {
    ivec2 m = ivec2(P - maskorigin);
    if (any(lessThan(m, ivec2(0))) || any(greaterThanEqual(m, ivec2(maskside)))) return;
    if (texelFetch(pickmask, m, 0).r < 0.5) return;
  } else {
    // The pick-up disc: the CPU measures from the pixel's far corner.
    float er = brush_size * 0.5;
    if (dilurfl != 0 && brush_size >= 100.0) er += 2.0;
    vec2 d = P + 1.0 - vec2(dabx, daby);
    if (!(dot(d, d) < (er + 2.0) * (er + 2.0))) return;
  }
  ivec2 tt = ivec2(t);
  vec4 s = texelFetch(mTexture, tt, 0);
  vec4 l = texelFetch(layTexture, tt, 0);
  bool outside = dcd_select != 0 && texelFetch(selectTexture, tt, 0).r < 0.999;
  float As = s.a;
  if (dilurfl != 0) {
    // The stroke textures were seeded with the layer: they are the picture.
    if (dcd_select != 0 && texelFetch(selectTexture, tt, 0).r < 0.001) return;
    fragColor = vec4(s.rgb * s.a, s.a);
    return;
  }
  if (brush_pickunder != 0) {
    if (outside) return;
    vec3 u = texelFetch(underTexture, tt, 0).rgb;
    vec3 c = (l.rgb * l.a + u * (1.0 - l.a)) * (1.0 - As) + s.rgb * As;
    fragColor = vec4(c, 1.0);
    return;
  }
  // Outside the selection the layer counts as empty: a mask as its
  // background, wholly there.
  if (outside) l = outsidelayer;
  float La = l.a;
  float U = As + La - As * La;
  if (U < 0.001) return;
  fragColor = vec4(l.rgb * La * (1.0 - As) + s.rgb * As, U);
}
