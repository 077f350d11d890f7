#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <memory>

namespace korva {

class Dialect;
class Query;

// The database component of the session, with a parameter list of name=value lines. It either
// adopts an open connection of the host (never opening or closing it) or opens a connection of its
// own from its parameters and the settings, running the after-connect handler on it.
class Database : public QObject {
    Q_OBJECT
    // Read by name by a host that checks what DBSync handed over (korva-host run --sync-only).
    Q_PROPERTY(QStringList params READ params)
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override; // closes datasets; drops an adopted connection; closes an own one

    // The name failure texts give the database ("Data_Base").
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);

    // Parameter list, one "name=value" per line. Changing it while connected throws
    // DatabaseError("Cannot perform this operation on an open database").
    QStringList params() const { return m_params; }
    void setParams(const QStringList& lines);
    void setParamsText(const QString& text); // split on CR LF, LF or CR; empty lines dropped
    // Value of the first line whose name matches without regard to case; null QString when absent.
    QString paramValue(const QString& name) const;

    bool connected() const;
    bool adopted() const { return m_adopted; }

    // Opens a connection of its own (no-op when connected) and runs afterConnect on it.
    void open();
    // Closes all datasets, then closes an own connection or drops an adopted one.
    void close();
    // Takes over the host's open connection by its QSqlDatabase connection name. Refuses (DatabaseError)
    // an unknown or closed connection name, leaving the component unchanged.
    void adopt(const QString& hostConnectionName);
    // Forgets an adopted connection; the host's connection stays open.
    void dropAdopted();
    // Closes every Query currently open on this component.
    void closeDataSets();

    // Whether the server of the connection is known to be gone (the client library saw it close),
    // which leaves the driver's connection closed.
    bool serverLost() const;
    // The live connection; opens an own connection first when not connected.
    QSqlDatabase connection();
    // SQL dialect of the current (or configured) connection.
    const Dialect& dialect();

    // Runs after an own connection has been opened (not after adoption). Default: none.
    // The data module installs Database1AfterConnect here.
    std::function<void(Database&)> afterConnect;

    // Bookkeeping for closeDataSets(); called by Query.
    void registerDataSet(Query* query);
    void unregisterDataSet(Query* query);
    // Called by a Query just before it runs a statement: the other queries on this component read
    // the rows still pending at the driver, which a new statement would otherwise discard.
    void beforeStatement(Query* running);

private:
    void releaseStatements();
    // SERVER NAME of the parameter list, else the setting; throws DatabaseError when neither is set.
    QString configuredUrl() const;

private:
    QString m_databaseName = QStringLiteral("Data_Base");
    QStringList m_params;
    QSqlDatabase m_db;
    QString m_ownConnectionName;
    bool m_adopted = false;
    QList<QPointer<Query>> m_dataSets;
    bool m_ownOpen = false;
};

} // namespace korva
