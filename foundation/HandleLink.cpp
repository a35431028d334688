/*
 * Maintains the tree of handle copies by relinking pointers held in the handles themselves. A
 * handle joins by naming its source and going to the end of that source's list. When it leaves,
 * its copies are re-hung first and then it is unlinked itself.
 */
#include "foundation/HandleLink.h"

namespace zep
{

std::size_t HandleLink::GetCopyCount() const
{
    std::size_t count = 0;
    for (const HandleLink* c = m_firstCopy; c; c = c->m_nextSibling)
        ++count;
    return count;
}

void HandleLink::LinkAsCopyOf(HandleLink& source)
{
    m_source = &source;
    source.AppendCopy(*this);
}

void HandleLink::AppendCopy(HandleLink& copy)
{
    copy.m_prevSibling = m_lastCopy;
    copy.m_nextSibling = nullptr;
    if (m_lastCopy)
        m_lastCopy->m_nextSibling = &copy;
    else
        m_firstCopy = &copy;
    m_lastCopy = &copy;
}

void HandleLink::RemoveCopy(HandleLink& copy)
{
    // A null neighbour means `copy` is at that end of the list, so the list's own end pointer
    // moves instead.
    if (copy.m_prevSibling)
        copy.m_prevSibling->m_nextSibling = copy.m_nextSibling;
    else
        m_firstCopy = copy.m_nextSibling;
    if (copy.m_nextSibling)
        copy.m_nextSibling->m_prevSibling = copy.m_prevSibling;
    else
        m_lastCopy = copy.m_prevSibling;
    copy.m_prevSibling = copy.m_nextSibling = nullptr;
}

void HandleLink::Detach(const Object* owner)
{
    if (!owner || (!m_source && !m_firstCopy))
        return;

    // Take the copies off this handle first; each is then re-hung in order.
    HandleLink* first = m_firstCopy;
    m_firstCopy = m_lastCopy = nullptr;
    for (HandleLink* c = first; c;)
    {
        // Read before AppendCopy, which overwrites the sibling links.
        HandleLink* next = c->m_nextSibling;
        c->m_prevSibling = c->m_nextSibling = nullptr;
        // If root R has copies A, B and C, A gets a null source and becomes the root; B and C are
        // appended under it.
        c->m_source = m_source ? m_source : (c == first ? nullptr : first);
        if (c->m_source)
            c->m_source->AppendCopy(*c);
        c = next;
    }

    if (m_source)
    {
        m_source->RemoveCopy(*this);
        m_source = nullptr;
    }
}

} // namespace zep
