#pragma once

// The module library and its three exports, loaded as a host loads them; and the module's windows,
// found by name among the application's top-level widgets.

#include "korva_module.h"

#include <QApplication>
#include <QLibrary>
#include <QWidget>

namespace korva::test {

struct LoadedModule {
    QLibrary library{QStringLiteral(KORVA_MODULE_PATH)};
    KorvaDBSyncFn dbSync = nullptr;
    KorvaExFREnderecamentoProdutoFn showScreen = nullptr;
    KorvaLibExitFn libExit = nullptr;

    bool load()
    {
        if (!library.load())
            return false;
        dbSync = reinterpret_cast<KorvaDBSyncFn>(library.resolve("DBSync"));
        showScreen = reinterpret_cast<KorvaExFREnderecamentoProdutoFn>(library.resolve("Ex_F_REnderecamentoProduto"));
        libExit = reinterpret_cast<KorvaLibExitFn>(library.resolve("LibExit"));
        return dbSync && showScreen && libExit;
    }
};

inline QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

} // namespace korva::test
