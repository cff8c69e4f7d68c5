#pragma once

#include "player/address.h"

#include <QString>

namespace player {

// The short reason shown for a failed open: from the engine's last complaint when it names the
// cause (refused, 404, ...), otherwise from the engine's error code and how long the open had
// been running when it failed.
QString FailureReason(int engineError, const QString& lastComplaint,
                      AddressKind kind = AddressKind::Http, qint64 openedForMs = 0);

// Whether a failed open is an answer that asking again will not change: the server has no such
// channel or refuses it (an HTTP 4xx), or what it sends is no stream at all. Refusals, timeouts
// and server errors are not: they are what a server or a link coming back looks like.
bool IsDefiniteFailure(int engineError, const QString& lastComplaint, AddressKind kind,
                       qint64 openedForMs);

// Whether an engine log line says something worth showing as a failure's reason.
bool IsTellingComplaint(const QString& line);

} // namespace player
