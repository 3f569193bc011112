#version 150
// The part of the texture that one-to-one drawing covers (cor), at opacity.
in vec2 texCoords;
out vec4 fragColor;
uniform sampler2D tex;
uniform vec2 cor;
uniform float opacity;

void main() {
  vec4 c = texture(tex, texCoords * cor);
  fragColor = vec4(c.rgb, c.a * opacity);
}
