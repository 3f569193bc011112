#version 150
// A width x height rectangle with corners rounded by rad (the lower ones only
// with botFl), filled with color or, with gradFl, blended from color at the
// top to secondColor at the bottom; frameFl adds a one-pixel frame in
// frameColor, frameOnlyFl leaves only that frame.
in vec2 texCoords;
out vec4 fragColor;
uniform float width;
uniform float height;
uniform float rad;
uniform int botFl;
uniform vec4 color;
uniform vec4 secondColor;
uniform int frameFl;
uniform int frameOnlyFl;
uniform int gradFl;
uniform vec4 frameColor;

void main() {
  vec2 size = vec2(width, height);
  vec2 p = texCoords * size;
  float r = (p.y < height * 0.5 || botFl != 0) ? rad : 0.0;
  r = min(r, min(width, height) * 0.5);
  vec2 q = abs(p - size * 0.5) - (size * 0.5 - vec2(r));
  // Signed distance to the edge, negative inside.
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float cover = clamp(0.5 - d, 0.0, 1.0);
  vec4 fill = gradFl != 0 ? mix(color, secondColor, texCoords.y) : color;
  vec4 c = fill;
  if (frameFl != 0) {
    float edge = clamp(d + 1.5, 0.0, 1.0);
    if (frameOnlyFl != 0) {
      c = vec4(frameColor.rgb, frameColor.a * edge);
    } else {
      c = mix(fill, frameColor, edge);
    }
  }
  fragColor = vec4(c.rgb, c.a * cover);
}
