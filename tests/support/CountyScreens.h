#pragma once

// What the screen tests against the local county services share: one county for the whole
// test, an app per case pointed at it, and the account screens opened as a user reaches them.
// Header only: the tests that use it link `county`.

#include "AppHarness.h"
#include "CountyServer.h"
#include "PropertyInfoView.h"
#include "ResultsView.h"
#include "ViewNavigator.h"

#include <QtTest>

#include <functional>
#include <memory>

// The navigator the account screens use: the left pane on tablets, the stack on phones.
inline ViewNavigator *accountNav(AppHarness &h)
{
    return h.app->vn() ? h.app->vn() : h.app->leftNav();
}

template <class T> T *active(ViewNavigator *nav)
{
    return nav ? qobject_cast<T *>(nav->activeView()) : nullptr;
}

class CountyScreens
{
protected:
    // From initTestCase.
    void startCounty()
    {
        m_county = std::make_unique<CountyServer>(CountyServer::Options{.parcels = 600});
        QVERIFY(m_county->listen() != 0);
    }
    // From init: each case starts without faults and with no request seen.
    void resetCounty()
    {
        m_county->clearFaults();
        m_county->clearRequests();
        QTest::failOnWarning(QRegularExpression(".*"));
    }

    std::unique_ptr<AppHarness> harness(const QString &device)
    {
        auto h = std::make_unique<AppHarness>(AppHarness::device(device),
                                              Settings::forBase(m_county->baseUrl()));
        h->start();
        return h;
    }

    const County::Account &accountWith(const std::function<bool(const County::Account &)> &test)
    {
        for (const County::Account &a : m_county->county().accounts) {
            if (test(a))
                return a;
        }
        qFatal("no such account in the county");
    }

    // The details screen of an account, opened as the result list opens it.
    PropertyInfoView *openDetails(AppHarness &h, const County::Account &a)
    {
        // Hand-over data keeps the list from fetching a single result by itself.
        ViewNavigator *nav = accountNav(h);
        auto *results = active<ResultsView>(nav);
        if (!results || h.app->vn())
            results = nav->pushView<ResultsView>({{"pop", false}});
        results->getRealEstateDetails(a.reid);
        PropertyInfoView *info = nullptr;
        [&] { QTRY_VERIFY((info = active<PropertyInfoView>(accountNav(h)))); }();
        return info;
    }

    std::unique_ptr<CountyServer> m_county;
};
