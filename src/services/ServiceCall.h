#pragma once

#include "Fault.h"
#include "PendingCall.h"
#include "ServicesLogging.h"
#include "Value.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// The pending-call handle of one PropertyService operation: returned at once, it takes the
// caller's result handler (the reply's records of type T, in the server's order) and fault
// handler. Copies share one call. A handler given with a context object runs only while that
// object lives.
template <class T> class ServiceCall
{
public:
    using Records = QList<std::shared_ptr<T>>;
    using ResultHandler = std::function<void(const Records &)>;
    using FaultHandler = std::function<void(const amf::Fault &)>;

    ServiceCall() = default;

    ServiceCall &onResult(ResultHandler handler) { return onResult(nullptr, std::move(handler)); }
    ServiceCall &onResult(const QObject *context, ResultHandler handler)
    {
        if (m_state)
            m_state->result.set(context, std::move(handler));
        return *this;
    }
    ServiceCall &onFault(FaultHandler handler) { return onFault(nullptr, std::move(handler)); }
    ServiceCall &onFault(const QObject *context, FaultHandler handler)
    {
        if (m_state)
            m_state->fault.set(context, std::move(handler));
        return *this;
    }

    // The way a screen takes a reply: result or fault runs, neither once context is gone.
    ServiceCall &handle(const QObject *context, ResultHandler result, FaultHandler fault)
    {
        return onResult(context, std::move(result)).onFault(context, std::move(fault));
    }

    bool isValid() const { return bool(m_state); }
    bool isFinished() const { return m_state && m_state->finished; }

    // Ties the handle to a channel call; the reply's body becomes the list of records.
    static ServiceCall attach(amf::PendingCall *call)
    {
        ServiceCall handle;
        handle.m_state = std::make_shared<State>();
        std::shared_ptr<State> state = handle.m_state;
        QObject::connect(
            call, &amf::PendingCall::resultReceived, call, [state](const amf::Value &body) {
                state->finished = true;
                QString problem;
                const Records records = toRecords(body, &problem);
                if (!problem.isEmpty()) {
                    qCDebug(lcServices) << "reply not taken:" << problem;
                    state->fault(amf::Fault{
                        QStringLiteral("Client.Message.Type"), problem, QString(), {}, body});
                } else {
                    state->result(records);
                }
            });
        QObject::connect(call, &amf::PendingCall::faultReceived, call,
                         [state](const amf::Fault &fault) {
                             state->finished = true;
                             state->fault(fault);
                         });
        return handle;
    }

private:
    template <class F> struct Handler
    {
        F run;
        QPointer<const QObject> context;
        bool guarded = false; // tells a context that is gone from none given

        void set(const QObject *c, F f)
        {
            run = std::move(f);
            context = c;
            guarded = c != nullptr;
        }
        template <class A> void operator()(const A &argument) const
        {
            if (run && (!guarded || context))
                run(argument);
        }
    };

    struct State
    {
        Handler<ResultHandler> result;
        Handler<FaultHandler> fault;
        bool finished = false;
    };

    // A list (ArrayCollection or array) of T; a reply without a list is an empty list. An
    // anonymous object is read into a T by member name; anything else is a wrong reply.
    static Records toRecords(const amf::Value &body, QString *problem)
    {
        Records records;
        QList<amf::Value> items;
        if (body.isNullish())
            return records;
        if (const amf::Object *o = body.object(); o && o->instance())
            items = {body};
        else
            items = body.list();
        records.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const amf::Object *o = items[i].object();
            std::shared_ptr<T> record = o ? std::dynamic_pointer_cast<T>(o->instance()) : nullptr;
            if (!record && o && o->className.isEmpty() && !o->externalizable) {
                record = std::make_shared<T>();
                for (const auto &m : o->members)
                    record->readMember(m.name, m.value);
                for (const auto &m : o->dynamicMembers)
                    record->readMember(m.name, m.value);
            }
            if (!record) {
                *problem = QStringLiteral("Element %1 of the reply is no %2")
                               .arg(i)
                               .arg(QLatin1String(T::Alias));
                return {};
            }
            records.append(std::move(record));
        }
        return records;
    }

    std::shared_ptr<State> m_state;
};
