#version 150
// The texture tinted by color, pushed toward redColor when redFl is set.
in vec2 texCoords;
out vec4 fragColor;
uniform sampler2D tex;
uniform vec4 color;
uniform vec4 redColor;
uniform int redFl;

void main() {
  vec4 c = texture(tex, texCoords) * color;
  if (redFl != 0) c.rgb = mix(c.rgb, redColor.rgb, 0.5);
  fragColor = c;
}
