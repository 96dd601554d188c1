#pragma once

#include <controls/gauge/VistaProg.h>
#include "platform/forms/Screen.h"

#include <gtest/gtest.h>
#include <memory>

// A gauge 200 pixels (3000 twips) wide at 15 twips per pixel, limits 0 and 100,
// showing 0 and at rest.
class GaugeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setTwipsPerPixelForTesting(15, 15);
        gauge = std::make_unique<VistaProg>();
        gauge->resize(200, 15);
        gauge->show();
        gauge->setMax(100);
        gauge->setMin(0);
    }
    void TearDown() override
    {
        gauge.reset();
        platform::setTwipsPerPixelForTesting(0, 0);
    }

    std::unique_ptr<VistaProg> gauge;
};
