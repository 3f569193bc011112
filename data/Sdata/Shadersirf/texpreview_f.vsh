#version 150
// A library texture's preview (bpp channels, width / height otn) fitted into
// the cell, at opacity over the transparency checkerboard bgtex.
in vec2 texCoords;
out vec4 fragColor;
uniform sampler2D tex;
uniform sampler2D bgtex;
uniform int bpp;
uniform float otn;
uniform float opacity;

void main() {
  vec4 bg = texture(bgtex, texCoords * 4.0);
  vec2 size = otn >= 1.0 ? vec2(1.0, 1.0 / otn) : vec2(otn, 1.0);
  vec2 uv = (texCoords - (vec2(1.0) - size) * 0.5) / size;
  vec4 c = vec4(0.0);
  if (all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)))) {
    vec4 s = texture(tex, uv);
    if (bpp == 1) c = vec4(s.rrr, 1.0);
    else if (bpp == 2) c = vec4(s.rrr, s.g);
    else if (bpp == 3) c = vec4(s.rgb, 1.0);
    else c = s;
  }
  float a = c.a * opacity;
  fragColor = vec4(mix(bg.rgb, c.rgb, a), 1.0);
}
