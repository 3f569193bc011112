#version 150
// A disc of radius rad centred in an sz x sz square, or, when frameWidth is
// not 0, the ring from rad out to rad + frameWidth.
in vec2 texCoords;
out vec4 fragColor;
uniform float rad;
uniform float sz;
uniform float frameWidth;
uniform vec4 color;

void main() {
  float d = length(texCoords * sz - vec2(sz * 0.5));
  float cover = clamp(rad + frameWidth - d + 0.5, 0.0, 1.0);
  if (frameWidth != 0.0) cover *= clamp(d - rad + 0.5, 0.0, 1.0);
  fragColor = vec4(color.rgb, color.a * cover);
}
