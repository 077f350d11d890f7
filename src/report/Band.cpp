#include "report/Band.h"

#include "report/Element.h"

namespace korva::report {

Band::Band(BandKind kind, QObject* parent) : QObject(parent), m_kind(kind)
{}

Band::~Band()
{
    // Children are deleted by QObject after this body; detach them so they do not touch the list.
    for (Element* e : m_elements)
        e->m_band = nullptr;
}

} // namespace korva::report
