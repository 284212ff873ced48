/*
 * Hands every caller one shared session, built on the first call.
 */
#include "calc/recalc_session.h"

RecalcSession &Recalc()
{
    static RecalcSession session;
    return session;
}
