// The where-clauses of the search form, sent through the property service to the
// local county services: each finds what its search promises.
#include "CountyServer.h"
#include "PropertyService.h"
#include "SearchClauses.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

// Starts a CountyServer in the process, sends it real search clauses over the network and checks
// the accounts that come back. The server, the network manager and the service are made once in
// initTestCase, which Qt Test runs before the data function, so the rows can take their values
// from the server's own county data. For each row SearchClauses turns the typed text into an
// AccountSearch, run() sends it and waits, and the returned Outcome is held against the typed text
// and one sample account. The sample is looked up again in the test, so the lookup has to give the
// same account on both calls.
class TestSearchCounty : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void searches_data();
    void searches();

private:
    // Filled by whichever callback comes first: done ends the wait in either case, and fault tells
    // an error reply from an empty result.
    struct Outcome
    {
        bool done = false;
        bool fault = false;
        QList<std::shared_ptr<ReaAccount>> accounts;
    };
    Outcome run(const AccountSearch &search);

    // Members are destroyed in reverse order, so the service goes before the network manager it
    // was given as a bare pointer, and the server goes last.
    std::unique_ptr<CountyServer> m_county;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<PropertyService> m_service;
};

void TestSearchCounty::initTestCase()
{
    m_county = std::make_unique<CountyServer>(CountyServer::Options{.parcels = 600});
    QVERIFY(m_county->listen() != 0);
    m_network = std::make_unique<QNetworkAccessManager>();
    m_service = std::make_unique<PropertyService>(m_network.get(), m_county->baseUrl());
}

TestSearchCounty::Outcome TestSearchCounty::run(const AccountSearch &search)
{
    // Shared with both callbacks by value, because a reply may still arrive after the wait has
    // timed out and this function has returned.
    auto out = std::make_shared<Outcome>();
    m_service->SearchRealEstateAccounts(search.whereClause, search.sortField, search.searchType)
        .onResult([out](const QList<std::shared_ptr<ReaAccount>> &accounts) {
            out->done = true;
            out->accounts = accounts;
        })
        .onFault([out](const amf::Fault &) { out->done = out->fault = true; });
    // On failure the macro executes a plain return, which does not compile in a function that
    // returns a value. The lambda gives it a void function to leave.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(out->done, 10000); }();
    return *out;
}

// An account with a house number and a street whose name has more than one part.
static const County::Account &sampleAccount(const County::Data &county)
{
    for (const County::Account &a : county.accounts) {
        // The rows need a house number above 0 to search by, and an owner without a quote so that
        // the quote row can expect the sample to be absent.
        if (a.stNum > 0 && !a.stType.isEmpty() && !a.owner.contains('\''))
            return a;
    }
    return county.accounts.first();
}

void TestSearchCounty::searches_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("findsSample");
    const County::Account &s = sampleAccount(m_county->county());
    const QString num = QString::number(s.stNum);
    QTest::newRow("street as typed") << "address"
                                     << "" << s.fullStreetName << true;
    // Without a number the street is compared as typed, so the lower-case name does not match the
    // county's spelling. The next row adds the number, which makes the clause upper-case the
    // street.
    QTest::newRow("street lower, no number") << "address"
                                             << "" << s.fullStreetName.toLower() << false;
    QTest::newRow("number and lower street")
        << "address" << num << s.fullStreetName.toLower() << true;
    QTest::newRow("number with letters") << "address" << num + "b" << s.fullStreetName << true;
    QTest::newRow("owner prefix lower") << "owner" << s.owner.left(4).toLower() << "" << true;
    QTest::newRow("owner with quote") << "owner"
                                      << "o'"
                                      << "" << false;
    QTest::newRow("pin") << "pin" << s.pin << "" << true;
    QTest::newRow("reid") << "reid" << s.reid << "" << true;
    // With its quotes doubled this is one odd id that no account has. If the quote ended the
    // literal, the OR would hold for each account and the sample would be found.
    QTest::newRow("reid injection") << "reid"
                                    << "x' OR '1'='1"
                                    << "" << false;
    QTest::newRow("pin empty") << "pin"
                               << ""
                               << "" << false;
}

void TestSearchCounty::searches()
{
    QFETCH(QString, kind);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, findsSample);
    const County::Account &s = sampleAccount(m_county->county());

    AccountSearch search = kind == "address" ? SearchClauses::address(a, b)
                           : kind == "owner" ? SearchClauses::owner(a)
                           : kind == "pin"   ? SearchClauses::pin(a)
                                             : SearchClauses::reid(a);
    const Outcome out = run(search);
    QVERIFY2(!out.fault, qPrintable(search.whereClause));

    bool found = false;
    for (const auto &account : out.accounts) {
        found = found || account->reid() == s.reid;
        if (kind == "owner")
            QVERIFY(account->owner()->startsWith(a.toUpper()));
        else if (kind == "pin")
            QCOMPARE(account->pin(), a);
        else if (kind == "reid")
            QCOMPARE(account->reid(), a);
    }
    QCOMPARE(found, findsSample);
    if (kind == "reid" && findsSample)
        QCOMPARE(out.accounts.size(), 1);
    // The reid row with quotes is left out, since it has to come back empty.
    if (kind != "reid" && (a.contains('\'') || b.contains('\''))) {
        // The quote is matched literally: the county has such names, and only they come back.
        QVERIFY(!out.accounts.isEmpty());
        for (const auto &account : out.accounts) {
            if (kind == "owner")
                QVERIFY(account->owner()->startsWith("O'"));
            else
                QVERIFY(account->address()->contains(b));
        }
    }
}

QTEST_GUILESS_MAIN(TestSearchCounty)
#include "tst_searchcounty.moc"
