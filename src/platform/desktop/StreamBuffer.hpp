#pragma once

#include "platform/desktop/Gl.hpp"

namespace platform {

// A vertex buffer of fixed size, allocated once, that a renderer refills each
// frame: no buffer is created or grown while the game runs, which under a
// software driver would cost fresh pages every frame. Such a driver draws
// late and finishes every draw that reads the buffer before a write lands,
// so a renderer writes a frame's elements at once, before its first draw.
class StreamBuffer {
public:
    void init(GLsizeiptr capacity);
    void release();
    GLuint id() const { return id_; }
    GLsizeiptr capacity() const { return capacity_; }
    // How many elements of this size one write can take.
    GLsizeiptr elements(GLsizeiptr stride) const { return capacity_ / stride; }

    // Where `bytes` of elements `stride` bytes apart go when `used` bytes of
    // the buffer are taken: at the next whole element, or back at the start
    // when they would run past the end. `bytes` must fit the capacity.
    static GLintptr place(GLintptr used, GLsizeiptr bytes, GLsizeiptr stride, GLsizeiptr capacity);

    // Copies the elements in (the buffer is left bound) and returns their
    // byte offset, a whole number of strides.
    GLintptr write(const void* data, GLsizeiptr bytes, GLsizeiptr stride);
    void next_frame() { used_ = 0; }

private:
    GLuint id_ = 0;
    GLsizeiptr capacity_ = 0;
    GLintptr used_ = 0;
};

} // namespace platform
