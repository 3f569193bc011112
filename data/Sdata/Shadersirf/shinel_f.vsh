#version 150
// The hovered layer's highlight: its coverage tex in color, striped by the
// repeating masktex (maskScale repeats over the height, otn keeping the
// stripes square), less what the covering layers uptex hide when upEnable
// is set, at opacity.
in vec2 texCoords;
out vec4 fragColor;
uniform sampler2D tex;
uniform sampler2D masktex;
uniform sampler2D uptex;
uniform vec4 color;
uniform float opacity;
uniform float otn;
uniform float maskScale;
uniform int upEnable;

void main() {
  float cover = texture(tex, texCoords).r;
  if (upEnable != 0) cover *= 1.0 - 0.7 * texture(uptex, texCoords).r;
  float stripes = texture(masktex, vec2(texCoords.x * otn, texCoords.y) * maskScale / 10.0).r;
  fragColor = vec4(color.rgb, color.a * opacity * cover * (0.5 + 0.5 * stripes));
}
