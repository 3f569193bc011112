#version 150
#extension GL_ARB_explicit_attrib_location : require
// One tile of the canvas: the quad's corners become the tile's unit square
// (0, 0 at its first texel), which VP places in the window.
layout(location = 0) in vec3 vertex;
uniform mat4 VP;
out vec2 texCoords;

void main() {
  texCoords = vec2(vertex.x + 1.0, 1.0 - vertex.y) * 0.5;
  gl_Position = VP * vec4(texCoords, 0.0, 1.0);
}
