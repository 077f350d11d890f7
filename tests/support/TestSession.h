#pragma once

#include "session/Session.h"

#include <QString>

#include <memory>

namespace korva::test {

// A session whose database component has adopted the open connection `connectionName` (the test's
// "host connection"), language 1, the module's formats.
std::unique_ptr<Session> adoptedSession(const QString& connectionName);

} // namespace korva::test
