/*
 * Forwards each event to the stored function, testing it first because calling an empty
 * std::function throws.
 */
#include "dunmarrow_std_core/qt/qtLambdaEventFilter.h"

#include <utility>

qtLambdaEventFilter::qtLambdaEventFilter(QObject* parent, Filter filter)
    : QObject(parent), filter_(std::move(filter))
{
}

bool qtLambdaEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!filter_)
        return false;
    return filter_(watched, event);
}
