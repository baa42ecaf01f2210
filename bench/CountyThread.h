#pragma once

#include "CountyServer.h"

#include <QSemaphore>
#include <QThread>

// The county services on a thread of their own, as a server would be: their drawing of tiles
// and images is not the app's time.
class CountyThread : public QThread
{
public:
    explicit CountyThread(int parcels = 3000) : m_parcels(parcels)
    {
        start();
        m_ready.acquire();
    }
    ~CountyThread() override
    {
        quit();
        wait();
    }
    CountyServer &server() { return *m_server; }

protected:
    void run() override
    {
        CountyServer server(CountyServer::Options{.parcels = m_parcels});
        server.listen();
        m_server = &server;
        m_ready.release();
        exec();
    }

private:
    int m_parcels;
    QSemaphore m_ready;
    CountyServer *m_server = nullptr;
};
