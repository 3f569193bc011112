#version 150
// Placeholder pass: passes its input through until this pass is written.
in vec2 texCoords;
out vec4 fragColor;
uniform sampler2D tex;

void main() {
  fragColor = texture(tex, texCoords);
}
