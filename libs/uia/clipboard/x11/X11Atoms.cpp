/*
 * Interns every atom of X11Atoms in one XInternAtoms call. Each member pointer is paired with its
 * name in kNames, and the results are written back through those pointers. An atom added to the
 * struct gets its value only once it also has an entry here; without one it stays 0.
 */
#include "uia/clipboard/x11/X11Atoms.h"

#include <X11/Xlib.h>

#include <array>
#include <utility>

namespace Lumo::UIA::DETAIL {
namespace {

using Member = unsigned long X11Atoms::*;

// The table's order is only a pairing: index i of the names and of the returned atoms both refer
// to kNames[i].
constexpr std::pair<Member, const char*> kNames[] = {
    {&X11Atoms::clipboard, "CLIPBOARD"},
    {&X11Atoms::targets, "TARGETS"},
    {&X11Atoms::timestamp, "TIMESTAMP"},
    {&X11Atoms::multiple, "MULTIPLE"},
    {&X11Atoms::incr, "INCR"},
    {&X11Atoms::utf8String, "UTF8_STRING"},
    {&X11Atoms::lumoTimestamp, "LUMO_TIMESTAMP"},
    {&X11Atoms::netWmWindowType, "_NET_WM_WINDOW_TYPE"},
    {&X11Atoms::netWmWindowTypeDnd, "_NET_WM_WINDOW_TYPE_DND"},
    {&X11Atoms::xdndAware, "XdndAware"},
    {&X11Atoms::xdndProxy, "XdndProxy"},
    {&X11Atoms::xdndSelection, "XdndSelection"},
    {&X11Atoms::xdndTypeList, "XdndTypeList"},
    {&X11Atoms::xdndActionList, "XdndActionList"},
    {&X11Atoms::xdndEnter, "XdndEnter"},
    {&X11Atoms::xdndPosition, "XdndPosition"},
    {&X11Atoms::xdndStatus, "XdndStatus"},
    {&X11Atoms::xdndLeave, "XdndLeave"},
    {&X11Atoms::xdndDrop, "XdndDrop"},
    {&X11Atoms::xdndFinished, "XdndFinished"},
    {&X11Atoms::xdndActionCopy, "XdndActionCopy"},
    {&X11Atoms::xdndActionMove, "XdndActionMove"},
    {&X11Atoms::xdndActionLink, "XdndActionLink"},
    {&X11Atoms::xdndActionAsk, "XdndActionAsk"},
    {&X11Atoms::xdndActionPrivate, "XdndActionPrivate"},
};
constexpr std::size_t kCount = std::size(kNames);

} // namespace

X11Atoms X11Atoms::intern(Display* display) {
    // XInternAtoms takes an array of mutable name pointers, built here from the table.
    std::array<char*, kCount> names{};
    for (std::size_t i = 0; i < kCount; ++i)
        names[i] = const_cast<char*>(kNames[i].second); // Xlib only reads them
    std::array<Atom, kCount> atoms{};
    // Atoms the server could not make stay None.
    XInternAtoms(display, names.data(), static_cast<int>(kCount), False, atoms.data());
    X11Atoms table;
    // Writes atom i into the member that kNames[i] points to, so table.clipboard receives the atom
    // for CLIPBOARD.
    for (std::size_t i = 0; i < kCount; ++i)
        table.*kNames[i].first = atoms[i];
    return table;
}

} // namespace Lumo::UIA::DETAIL
