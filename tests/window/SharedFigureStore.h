#pragma once

#include "window/figures/FigureStore.h"

#include <QGuiApplication>

namespace brindova::test {

// The pictures are prepared once for all the tests of a run.
inline const FigureStore& sharedFigureStore()
{
    static const FigureStore store(qGuiApp->devicePixelRatio());
    return store;
}

} // namespace brindova::test
