#version 150
// Copies the input texture texel for texel.
in vec2 texCoords;
out vec4 fragColor;
uniform sampler2D tex;

void main() {
  fragColor = texture(tex, texCoords);
}
