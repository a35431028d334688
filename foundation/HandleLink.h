#pragma once

#include <cstddef>

namespace zep
{

class Object;

// The copy tree of object handles: which handle a handle was copied from and
// which handles were copied from it. It does not depend on the handle's
// object type, so one tree may mix handles of different types.
//
// The list of copies is intrusive (each handle carries its sibling links), so
// copying a handle never allocates.
class HandleLink
{
public:
    HandleLink() = default;
    HandleLink(const HandleLink&) = delete;
    HandleLink& operator=(const HandleLink&) = delete;

    const HandleLink* GetSource() const { return m_source; }
    const HandleLink* GetFirstCopy() const { return m_firstCopy; }
    const HandleLink* GetNextSibling() const { return m_nextSibling; }
    std::size_t GetCopyCount() const;

protected:
    ~HandleLink() = default;

    // Makes this handle the last copy of `source`.
    void LinkAsCopyOf(HandleLink& source);

    // Leaves the tree and keeps it connected: the copies of this handle move
    // up to its source, or, when it is a root, the first copy becomes the
    // root and the others hang under it. Does nothing for a null owner.
    void Detach(const Object* owner);

private:
    void AppendCopy(HandleLink& copy);
    void RemoveCopy(HandleLink& copy);

    HandleLink* m_source = nullptr;
    HandleLink* m_firstCopy = nullptr;
    HandleLink* m_lastCopy = nullptr;
    HandleLink* m_prevSibling = nullptr;
    HandleLink* m_nextSibling = nullptr;
};

} // namespace zep
