#pragma once

#include "ClassRegistry.h"
#include "PropertyRecord.h"
#include "Value.h"

#include <initializer_list>
#include <vector>

// One entry of a record type's field table: name, type and where the value lives.
template <class R> struct FieldEntry
{
    const char *name;
    FieldType type;
    Text R::*text = nullptr;
    Date R::*date = nullptr;
    qint32 R::*whole = nullptr;
    double R::*real = nullptr;

    FieldEntry(const char *n, Text R::*m) : name(n), type(FieldType::Text), text(m) {}
    FieldEntry(const char *n, Date R::*m) : name(n), type(FieldType::Date), date(m) {}
    FieldEntry(const char *n, qint32 R::*m) : name(n), type(FieldType::Whole), whole(m) {}
    FieldEntry(const char *n, double R::*m) : name(n), type(FieldType::Real), real(m) {}
};

// The common part of each record type R, driven by R's field table (R::fields(), in the
// order the type declares its fields) and its class alias (R::Alias).
template <class R> class Record : public PropertyRecord
{
public:
    // Registers R under its alias unless the alias is taken; the first registration stays.
    static void _initRemoteClassAlias()
    {
        const QString alias = QString::fromLatin1(R::Alias);
        if (!amf::ClassRegistry::classByAlias(alias))
            amf::ClassRegistry::registerClassAlias(
                alias, [] { return std::make_shared<R>(); },
                [] { return std::make_unique<amf::RecordNodePool<R>>(); });
    }

    QStringList fieldNames() const override
    {
        QStringList names;
        for (const auto &f : R::fields())
            names << QString::fromLatin1(f.name);
        return names;
    }

    std::optional<FieldType> fieldType(const QString &name) const override
    {
        const FieldEntry<R> *f = find(name);
        return f ? std::optional<FieldType>(f->type) : std::nullopt;
    }

    FieldValue value(const QString &name) const override
    {
        const FieldEntry<R> *f = find(name);
        if (!f)
            return {};
        const R &self = static_cast<const R &>(*this);
        switch (f->type) {
        case FieldType::Text:
            return (self.*(f->text)) ? FieldValue(*(self.*(f->text))) : FieldValue();
        case FieldType::Date:
            return (self.*(f->date)) ? FieldValue(self.*(f->date)) : FieldValue();
        case FieldType::Whole:
            return self.*(f->whole);
        case FieldType::Real:
            return self.*(f->real);
        }
        return {};
    }

    // Decoding: each member goes through the write rule of its field; others are skipped.
    void readMember(const QString &name, const amf::Value &v) override
    {
        const int slot = memberSlot(name);
        if (slot >= 0)
            readSlot(slot, amf::Value(v));
    }

    int memberSlot(const QString &name) const override { return slotOf(name); }

    void readSlot(int slot, amf::Value &&v) override
    {
        const auto &fields = R::fields();
        if (slot < 0 || size_t(slot) >= fields.size())
            return;
        const FieldEntry<R> *f = &fields[size_t(slot)];
        R &self = static_cast<R &>(*this);
        switch (f->type) {
        case FieldType::Text:
            storeText(self.*(f->text), f->name, textFrom(std::move(v)));
            break;
        case FieldType::Date:
            storeDate(self.*(f->date), f->name, dateFrom(v));
            break;
        case FieldType::Whole:
            storeWhole(self.*(f->whole), f->name, wholeFrom(v));
            break;
        case FieldType::Real:
            if constexpr (requires { R::epsilon; })
                storeReal(self.*(f->real), f->name, realFrom(v), R::epsilon);
            break;
        }
    }

    void readText(int slot, QString &&text) override
    {
        // Each slot's text field, or none, found once, not for every member of every record.
        static const std::vector<Text R::*> textFields = [] {
            std::vector<Text R::*> out;
            for (const FieldEntry<R> &f : R::fields())
                out.push_back(f.type == FieldType::Text ? f.text : nullptr);
            return out;
        }();
        // A record being decoded has empty fields and no observers: the text just moves in.
        if (Q_LIKELY(size_t(slot) < textFields.size() && textFields[size_t(slot)] &&
                     !hasObservers())) {
            Text &field = static_cast<R &>(*this).*(textFields[size_t(slot)]);
            if (Q_LIKELY(!field && !text.isNull())) {
                field.emplace(std::move(text));
                return;
            }
        }
        readTextSlowly(slot, std::move(text));
    }

protected:
    Record()
    {
        // The type registers itself when it is first initialised.
        static const bool registered = (_initRemoteClassAlias(), true);
        Q_UNUSED(registered);
    }

private:
    // A text for a field that is no text, holds one or is watched: through the write rule.
    Q_NEVER_INLINE void readTextSlowly(int slot, QString &&text)
    {
        const auto &fields = R::fields();
        if (slot < 0 || size_t(slot) >= fields.size() ||
            fields[size_t(slot)].type != FieldType::Text) {
            readSlot(slot, amf::Value(std::move(text)));
            return;
        }
        const FieldEntry<R> &f = fields[size_t(slot)];
        storeText(static_cast<R &>(*this).*(f.text), f.name, textFrom(std::move(text)));
    }

    static int slotOf(const QString &name)
    {
        const auto &fields = R::fields();
        for (size_t i = 0; i < fields.size(); ++i) {
            if (name == QLatin1String(fields[i].name))
                return int(i);
        }
        return NoSlot;
    }
    static const FieldEntry<R> *find(const QString &name)
    {
        const int slot = slotOf(name);
        return slot >= 0 ? &R::fields()[size_t(slot)] : nullptr;
    }
};
