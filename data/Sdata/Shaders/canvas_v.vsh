#version 150
#extension GL_ARB_explicit_attrib_location : require
// The canvas quad in window space.
layout(location = 0) in vec3 vertex;
out vec2 texCoords;

void main() {
  texCoords = (vertex.xy + 1.0) * 0.5;
  gl_Position = vec4(vertex.xy, 0.0, 1.0);
}
