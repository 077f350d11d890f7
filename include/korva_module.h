#pragma once

/*
 * Product addressing report module ("Endereçamento de Produtos").
 *
 * The host loads the shared library with dlopen() and calls, in this order:
 *   DBSync(nullptr, "<connection name>", nullptr)   once before the first screen, again to hand over
 *                                                   a new connection or new session parameters;
 *   Ex_F_REnderecamentoProduto(nullptr, modal)      any number of times;
 *   LibExit()                                       once, when no modeless screen is open any more;
 * then dlclose().
 *
 * The connection is the name of an open QSqlDatabase connection of the host, in the same process and
 * on the same (GUI) thread. The module adopts it and never opens or closes it. Before DBSync the host
 * writes its session parameters, on the connection it hands over, as rows of korva.korva_session whose
 * name starts with "*BDE*"; DBSync reads and deletes them. On PostgreSQL each connection sees only the
 * rows it wrote itself.
 *
 * Failures leave the entry points as C++ exceptions (korva::Error and its subclasses, with the message
 * text; all derive from std::exception), so host and module must share the C++ runtime. An unknown or
 * closed connection name is refused before anything is changed.
 *
 * The module's start-up runs when the library is loaded and creates its hidden forms; create the
 * QApplication before loading it. When the process has no QApplication at load, start-up is deferred
 * to the first entry point, which creates a QApplication owned by the module if there is still none.
 * A failure during start-up at load does not stop the host: it is thrown by the next entry point.
 */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KORVA_MODULE_EXPORT __attribute__((visibility("default")))
#else
#define KORVA_MODULE_EXPORT
#endif

/* First and third arguments are never read. */
KORVA_MODULE_EXPORT void DBSync(void* unused1, const char* connection, void* unused3);

/* Opens the product addressing screen; modal when `modal` is true. */
KORVA_MODULE_EXPORT void Ex_F_REnderecamentoProduto(void* unused, bool modal);

/* Releases every module-wide object; the host's connection stays open. */
KORVA_MODULE_EXPORT void LibExit(void);

typedef void (*KorvaDBSyncFn)(void*, const char*, void*);
typedef void (*KorvaExFREnderecamentoProdutoFn)(void*, bool);
typedef void (*KorvaLibExitFn)(void);

#ifdef __cplusplus
}
#endif
