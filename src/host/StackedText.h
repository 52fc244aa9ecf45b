#pragma once
// StackedText: a long text made of a head, a stack of segments and a tail, read as
//     head + top segment + ... + bottom segment + tail
// where only the top of the stack changes between versions (a saved game's undo history, most recent move
// first). Pushing or popping a segment costs its own length, however long the text; the segments lie in one
// buffer that grows towards its front, so the text is three contiguous pieces.
//
// Each pushed segment carries a serial that names that push. A text that follows another (a copy kept
// elsewhere, or an escaped image of it) finds what they still share by comparing serials from the top,
// since equal serials at one depth mean equal segments there and below. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Host {

class StackedText
{
  public:
    // A serial no earlier call returned; never 0.
    static uint64_t NewSerial();

    void SetHead(std::string_view head) { _head.assign(head); }
    void SetTail(std::string_view tail) { _tail.assign(tail); }
    // Puts `segment` on top of the stack, right after the head.
    void Push(std::string_view segment, uint64_t serial);
    // Takes segments off the top until `depth` are left (nothing when there are no more than that).
    void PopTo(size_t depth);
    void Clear();

    size_t Depth() const { return _stack.size(); }
    // The serial of the segment at `depth` (1 is the bottom); 0 outside 1..Depth().
    uint64_t SerialAt(size_t depth) const;
    // How many segments from the bottom this text and `other` share (by serial).
    size_t SharedDepth(const StackedText& other) const;
    // The length of the bottom `depth` segments together.
    size_t LengthUpTo(size_t depth) const;
    // The segment at `depth` (1 is the bottom).
    std::string_view SegmentAt(size_t depth) const;

    std::string_view Head() const { return _head; }
    std::string_view Segments() const; // top first
    std::string_view Tail() const { return _tail; }
    size_t Size() const { return _head.size() + Segments().size() + _tail.size(); }
    std::string ToString() const;

  private:
    struct Segment
    {
        uint64_t serial;
        size_t lengthUpTo; // of this segment and all below it
    };
    std::string _head, _tail;
    std::vector<char> _buffer; // the segments fill [_begin, size), top first
    size_t _begin = 0;
    std::vector<Segment> _stack; // bottom first
};

} // namespace Tindra::Host
