#version 150
// color with the texture's single channel as coverage.
in vec2 texCoords;
out vec4 fragColor;
uniform sampler2D tex;
uniform vec4 color;

void main() {
  fragColor = vec4(color.rgb, color.a * texture(tex, texCoords).r);
}
