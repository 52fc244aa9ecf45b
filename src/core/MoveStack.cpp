/*
 * Keeps the moves as a chain of shared entries, each linked to the one below it. Pushing creates
 * one entry on top of the current chain and popping hands out the entry below, so several stacks
 * can hold the same lower part. Depth and serial are fixed when an entry is built, which lets the
 * size and the top serial be answered without a walk.
 */
#include "core/MoveStack.h"

#include "core/Move.h"

#include <cassert>

namespace Tindra::Common {

namespace {
uint64_t NextSerial()
{
    // Counting starts at 1, which leaves 0 free to mean an empty stack or the end of a walk.
    static uint64_t serial = 0;
    return ++serial;
}
size_t liveEntries = 0;
} // namespace

struct MoveStack::Entry
{
    // The parameter `below` is already moved from when depth is computed, so depth must read
    // this->below; that works because the member is declared before depth. On an entry of depth 4
    // the new one gets 5.
    Entry(std::shared_ptr<Move> move, std::shared_ptr<const Entry> below)
        : move(std::move(move)), below(std::move(below)), depth(this->below ? this->below->depth + 1 : 1),
          serial(NextSerial())
    {
        ++liveEntries;
    }
    // Unlinks the entries below that only this one holds one by one: a history of a hundred thousand moves
    // would otherwise be freed by as deep a recursion.
    ~Entry()
    {
        --liveEntries;
        std::shared_ptr<const Entry> next = std::move(below);
        // A count of 1 means `next` is the last holder, so the entry's link can be detached before
        // it is freed. An entry that another stack still holds ends the loop with its own link
        // intact.
        while (next && next.use_count() == 1) {
            std::shared_ptr<const Entry> after = std::move(const_cast<Entry&>(*next).below);
            next = std::move(after);
        }
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    std::shared_ptr<Move> move;
    std::shared_ptr<const Entry> below;
    size_t depth;
    uint64_t serial;
};

MoveStack::MoveStack(const std::vector<std::shared_ptr<Move>>& mostRecentFirst)
{
    // Goes from the oldest move up so that element 0 is pushed last: {C, B, A} gives A depth 1 and
    // C depth 3.
    for (auto it = mostRecentFirst.rbegin(); it != mostRecentFirst.rend(); ++it)
        _top = std::make_shared<const Entry>(*it, std::move(_top));
}

MoveStack MoveStack::Pushed(std::shared_ptr<Move> move) const
{
    return MoveStack(std::make_shared<const Entry>(std::move(move), _top));
}

MoveStack MoveStack::Popped() const
{
    return _top ? MoveStack(_top->below) : MoveStack();
}

size_t MoveStack::size() const
{
    return _top ? _top->depth : 0;
}

const std::shared_ptr<Move>& MoveStack::Top() const
{
    // A static null pointer gives the empty stack something to return by reference that outlives
    // the call.
    static const std::shared_ptr<Move> none;
    return _top ? _top->move : none;
}

uint64_t MoveStack::TopSerial() const
{
    return _top ? _top->serial : 0;
}

const std::shared_ptr<Move>& MoveStack::operator[](size_t index) const
{
    assert(index < size() && "MoveStack index past the bottom: check size() first");
    Iterator it = begin();
    for (size_t i = 0; i < index; ++i)
        ++it;
    return *it;
}

std::vector<std::shared_ptr<Move>> MoveStack::ToVector() const
{
    std::vector<std::shared_ptr<Move>> moves;
    moves.reserve(size());
    for (const std::shared_ptr<Move>& move : *this)
        moves.push_back(move);
    return moves;
}

size_t MoveStack::LiveEntries()
{
    return liveEntries;
}

MoveStack::Iterator::reference MoveStack::Iterator::operator*() const
{
    return _entry->move;
}

MoveStack::Iterator& MoveStack::Iterator::operator++()
{
    // The iterator holds a raw pointer and keeps nothing alive, so a stack holding these entries
    // must outlast the walk.
    _entry = _entry->below.get();
    return *this;
}

size_t MoveStack::Iterator::Depth() const
{
    return _entry ? _entry->depth : 0;
}

uint64_t MoveStack::Iterator::Serial() const
{
    return _entry ? _entry->serial : 0;
}

} // namespace Tindra::Common
