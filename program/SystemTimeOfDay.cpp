/*
 * Reads the local wall clock; 13:30:00.250 gives 48600.25 seconds.
 */
#include "program/SystemTimeOfDay.h"

#include <QTime>

namespace brindova {

double SystemTimeOfDay::secondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

} // namespace brindova
