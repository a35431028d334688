#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>

#include "foundation/ObjHandle.h"

namespace zep
{

// Abstract base of the containers, with the hooks a subclass can use to
// follow insertions and removals.
template <class T>
class BaseContainer
{
public:
    virtual ~BaseContainer() = default;
    virtual void OnInsert(T& element) = 0;
    virtual void OnErase(T& element) = 0;
};

template <class C, class T>
class SafeContainer;

// What Add does with a value that is already present.
enum InsertPolicy : std::int32_t
{
    InsertUnique = 0,
    InsertUniqueToo = 1,
    InsertAlways = 2,
    // Any other value: never add.
};

// An ordered list with an insert policy whose safe positions survive
// removals made while the list is being walked: the callee of a walk may
// remove any element, itself included, and the walk neither stands on a
// removed element, nor skips one, nor visits one twice.
template <class T>
class Container : public BaseContainer<T>
{
public:
    using List = std::list<T>;
    using Node = typename List::iterator;
    using Safe = SafeContainer<Container, T>;
    using Position = typename Safe::_Position;

    explicit Container(std::int32_t policy) : policy(policy) {}
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    ~Container() override
    {
        Clear();
        delete safe;
    }

    void OnInsert(T&) override {}
    void OnErase(T&) override {}

    bool Add(const T& value)
    {
        if (policy != InsertAlways)
        {
            const bool present = std::find(items.begin(), items.end(), value) != items.end();
            if (present || (policy != InsertUnique && policy != InsertUniqueToo))
                return false;
        }
        items.push_back(value);
        this->OnInsert(items.back());
        return true;
    }

    // Removes the first element equal to `value`; an absent value is ignored.
    void Remove(const T& value)
    {
        const Node n = std::find(items.begin(), items.end(), value);
        if (n != items.end())
            Erase(n);
    }

    void Erase(Node n)
    {
        if (safe)
            safe->MovePositionsOff(n);
        this->OnErase(*n);
        items.erase(n);
    }

    void Clear()
    {
        if (safe)
        {
            for (Node n = items.begin(); n != items.end(); ++n)
                safe->MovePositionsOff(n);
        }
        for (T& element : items)
            this->OnErase(element);
        items.clear();
    }

    // A position at the first element for a walk that may change the list.
    ObjHandle<Position> GetSafePosition()
    {
        if (!safe)
            safe = new Safe(this);
        return ObjHandle<Position>(new Position(safe, items.begin()), safe);
    }

    std::int32_t GetPolicy() const { return policy; }
    const List& GetItems() const { return items; }
    std::size_t Size() const { return items.size(); }
    bool HasSafeContainer() const { return safe != nullptr; }

private:
    friend Safe;

    std::int32_t policy;
    List items;
    Safe* safe = nullptr;
};

// Registry of the live positions of one container. Owned by the container;
// its count only records how many position handles name it.
template <class C, class T>
class SafeContainer : public Object
{
public:
    using Node = typename C::Node;

    class _Position : public Object
    {
    public:
        _Position(SafeContainer* owner, Node where) : owner(owner), where(where)
        {
            owner->positions.push_back(this);
            owner->hasPositions = true;
        }

        ~_Position() override
        {
            std::erase(owner->positions, this);
            owner->hasPositions = !owner->positions.empty();
        }

        bool IsEnd() const { return where == owner->container->items.end(); }
        T& operator*() const { return *where; }
        T* operator->() const { return &*where; }

        void Next()
        {
            if (advanced)
                advanced = false; // the element now here has not been visited
            else if (!IsEnd())
                ++where;
        }

    private:
        friend SafeContainer;

        SafeContainer* owner;
        Node where;
        bool advanced = false;
    };

    explicit SafeContainer(C* container) : container(container) {}

    // Moves every position standing on `n` to the element after it, before
    // `n` is removed.
    void MovePositionsOff(Node n)
    {
        if (!hasPositions)
            return;
        for (_Position* p : positions)
        {
            if (p->where == n)
            {
                p->where = std::next(n);
                p->advanced = true;
            }
        }
    }

    bool HasPositions() const { return hasPositions; }

private:
    C* container;
    std::vector<_Position*> positions;
    bool hasPositions = false;
};

} // namespace zep
