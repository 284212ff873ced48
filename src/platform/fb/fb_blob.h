#pragma once

// Internal to the Firebird layer: blob contents in and out, whole.

#include "platform/fb/fb_api.h"

class FbTransaction;

namespace fbapi {

QByteArray ReadBlob(FbTransaction &transaction, const ISC_QUAD &id);
ISC_QUAD WriteBlob(FbTransaction &transaction, const QByteArray &data);

} // namespace fbapi
