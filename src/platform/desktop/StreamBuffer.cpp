/*
 * Hands out space in one vertex buffer front to back, going back to the start when a write would
 * not fit.
 */
#include "platform/desktop/StreamBuffer.hpp"

namespace platform {

void StreamBuffer::init(GLsizeiptr capacity) {
    capacity_ = capacity;
    used_ = 0;
    glGenBuffers(1, &id_);
    glBindBuffer(GL_ARRAY_BUFFER, id_);
    glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_DYNAMIC_DRAW);
}

void StreamBuffer::release() {
    if (id_) {
        glDeleteBuffers(1, &id_);
    }
    id_ = 0;
    capacity_ = used_ = 0;
}

GLintptr StreamBuffer::place(GLintptr used, GLsizeiptr bytes, GLsizeiptr stride,
                             GLsizeiptr capacity) {
    // Rounds up to a whole stride, which must not be zero: 100 used bytes at stride 48 give 147 /
    // 48 * 48 = 144.
    const GLintptr aligned = (used + stride - 1) / stride * stride;
    return aligned + bytes <= capacity ? aligned : 0;
}

GLintptr StreamBuffer::write(const void* data, GLsizeiptr bytes, GLsizeiptr stride) {
    const GLintptr offset = place(used_, bytes, stride, capacity_);
    glBindBuffer(GL_ARRAY_BUFFER, id_);
    glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, data);
    used_ = offset + bytes;
    return offset;
}

} // namespace platform
