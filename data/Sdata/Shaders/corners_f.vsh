#version 150
// One corner texel of a tile texture, for the canvas program's filtering
// across tile corners: num 0 the top-left texel (the first uploaded row),
// 1 the top-right, 2 the bottom-right, 3 the bottom-left.
out vec4 fragColor;
uniform sampler2D tex;
uniform float texsize;
uniform int num;

void main() {
  int last = int(texsize) - 1;
  ivec2 t = ivec2(num == 1 || num == 2 ? last : 0, num >= 2 ? last : 0);
  fragColor = texelFetch(tex, t, 0);
}
