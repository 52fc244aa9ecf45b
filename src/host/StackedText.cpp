/*
 * Keeps the segments packed against the end of one buffer, so a new segment is copied in front of
 * the older ones and the newest is read first. Push makes room and moves the start back, PopTo
 * moves it forward, and the readers hand out views into the buffer. The running lengths in the
 * stack locate each segment, so start, buffer and stack have to change together.
 */
#include "host/StackedText.h"

#include <algorithm>
#include <cstring>

namespace Tindra::Host {

uint64_t StackedText::NewSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

void StackedText::Push(std::string_view segment, uint64_t serial)
{
    if (segment.size() > _begin) {
        // Doubling keeps the copies at a constant cost per byte pushed.
        const size_t used = _buffer.size() - _begin;
        // The last term leaves spare room of half the used bytes when a large segment outgrows the
        // doubling. A first push of 10 bytes gives 4096, and the segments then start at 4086.
        const size_t size = std::max<size_t>({4096, 2 * _buffer.size(), used + segment.size() + used / 2});
        std::vector<char> grown(size);
        if (used != 0)
            std::memcpy(grown.data() + size - used, _buffer.data() + _begin, used);
        _buffer.swap(grown);
        _begin = size - used;
    }
    _begin -= segment.size();
    if (!segment.empty())
        std::memcpy(_buffer.data() + _begin, segment.data(), segment.size());
    _stack.push_back({serial, LengthUpTo(_stack.size()) + segment.size()});
}

void StackedText::PopTo(size_t depth)
{
    if (depth >= _stack.size())
        return;
    _begin = _buffer.size() - LengthUpTo(depth);
    _stack.resize(depth);
    // A finished long game gives its room back; a short one keeps it for the next.
    if (depth == 0 && _buffer.size() > (size_t(1) << 20))
        Clear();
}

void StackedText::Clear()
{
    _stack.clear();
    _buffer = {};
    _begin = 0;
}

uint64_t StackedText::SerialAt(size_t depth) const
{
    return depth >= 1 && depth <= _stack.size() ? _stack[depth - 1].serial : 0;
}

size_t StackedText::SharedDepth(const StackedText& other) const
{
    size_t depth = std::min(Depth(), other.Depth());
    while (depth > 0 && SerialAt(depth) != other.SerialAt(depth))
        --depth;
    return depth;
}

size_t StackedText::LengthUpTo(size_t depth) const
{
    return depth == 0 ? 0 : _stack[std::min(depth, _stack.size()) - 1].lengthUpTo;
}

std::string_view StackedText::SegmentAt(size_t depth) const
{
    if (depth < 1 || depth > _stack.size())
        return {};
    // With 3 bytes at the bottom and 5 above them in a 4096-byte buffer, depth 2 ends at 4093 and
    // starts at 4088.
    const size_t end = _buffer.size() - LengthUpTo(depth - 1);
    const size_t length = LengthUpTo(depth) - LengthUpTo(depth - 1);
    return {_buffer.data() + end - length, length};
}

std::string_view StackedText::Segments() const
{
    return {_buffer.data() + _begin, _buffer.size() - _begin};
}

std::string StackedText::ToString() const
{
    std::string text;
    text.reserve(Size());
    text.append(_head).append(Segments()).append(_tail);
    return text;
}

} // namespace Tindra::Host
