#pragma once
// MoveStack: an immutable stack of moves that shares its lower part with every copy. Pushing or popping
// makes a new stack in O(1) and leaves the old one as it was, so a snapshot of the undo history (what the
// saved game takes after every move) costs one reference, whatever the history's length.
//
// Each push gets a serial number that no other push in the process gets: two stacks whose entries at the
// same depth have the same serial hold the same move there and the same moves below it. The saved game
// uses this to keep the text of the moves that did not change.
//
// The move objects themselves are shared, not copied (as the undo stack has always shared them with the
// redo stack). Main thread only.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace Tindra::Common {

class Move;

class MoveStack
{
    struct Entry;

  public:
    MoveStack() = default;
    // From a list with the most recent move first (element 0 becomes the top), as the saved game holds it.
    MoveStack(const std::vector<std::shared_ptr<Move>>& mostRecentFirst);
    MoveStack(std::initializer_list<std::shared_ptr<Move>> mostRecentFirst)
        : MoveStack(std::vector<std::shared_ptr<Move>>(mostRecentFirst))
    {
    }

    MoveStack Pushed(std::shared_ptr<Move> move) const;
    // The stack without its top; empty when already empty.
    MoveStack Popped() const;

    bool empty() const { return !_top; }
    size_t size() const;
    // Null when empty.
    const std::shared_ptr<Move>& Top() const;
    // The serial of the top entry's push; 0 when empty.
    uint64_t TopSerial() const;

    // Walks from the top (most recent) down.
    class Iterator
    {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::shared_ptr<Move>;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::shared_ptr<Move>*;
        using reference = const std::shared_ptr<Move>&;

        Iterator() = default;
        reference operator*() const;
        pointer operator->() const { return &**this; }
        Iterator& operator++();
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return _entry == other._entry; }
        // Depth of this entry, 1 for the bottom move; 0 at the end.
        size_t Depth() const;
        uint64_t Serial() const;

      private:
        friend class MoveStack;
        explicit Iterator(const Entry* entry) : _entry(entry) {}
        const Entry* _entry = nullptr;
    };
    Iterator begin() const { return Iterator(_top.get()); }
    Iterator end() const { return Iterator(); }

    // The move `index` places below the top (0 is the top). Walks the stack: O(index).
    const std::shared_ptr<Move>& operator[](size_t index) const;
    // Most recent first.
    std::vector<std::shared_ptr<Move>> ToVector() const;

    // Live entries in the process, for tests that check that nothing piles up.
    static size_t LiveEntries();

  private:
    explicit MoveStack(std::shared_ptr<const Entry> top) : _top(std::move(top)) {}
    std::shared_ptr<const Entry> _top;
};

} // namespace Tindra::Common
