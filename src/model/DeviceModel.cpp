// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceModel.h"

#include "ConfigFile.h"
#include "ModelFields.h"
#include "SettingCatalogue.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

namespace {

// Where a record lives. Every function of the model reaches the tables through these, so the range of
// devices (1..2) and channel slots (0..4) is checked in one place: an address outside it has no slot.
// A device's records, one per channel slot; empty for a device the tables do not hold.
template <typename Record>
std::span<Record> deviceRow(Record (&table)[kDeviceSlots][kChannelSlots], int device) {
    if (device < 1 || device >= kDeviceSlots) return {};
    return std::span<Record>(table[device]);
}

// One channel's record, or null.
template <typename Record>
Record *slot(Record (&table)[kDeviceSlots][kChannelSlots], int device, int channel) {
    const std::span<Record> row = deviceRow(table, device);
    if (channel < 0 || std::size_t(channel) >= row.size()) return nullptr;
    return &row[std::size_t(channel)];
}

// A device's system record, or null.

template <typename Record> Record *slot(Record (&table)[kDeviceSlots], int device) {
    if (device < 1 || device >= kDeviceSlots) return nullptr;
    return &table[device];
}

// The catalogue's fields of one record kind whose bytes differ between two copies of a record.
template <typename Record>
QStringList differingFields(ModelFields::Record kind, const Record &before, const Record &after) {
    QStringList names;
    if (std::memcmp(&before, &after, sizeof(Record)) == 0) return names;
    const char *a = reinterpret_cast<const char *>(&before);
    const char *b = reinterpret_cast<const char *>(&after);
    for (const ModelFields::Field &field : ModelFields::all())
        if (field.record == kind &&
            std::memcmp(a + field.offset, b + field.offset, ModelFields::size(field.type)))
            names.append(QLatin1String(field.name));
    return names;
}

// The fields a device holds once for all its channels (the settings catalogue's device-wide ones).
const QList<const ModelFields::Field *> &deviceWideFields() {
    static const QList<const ModelFields::Field *> fields = [] {
        QList<const ModelFields::Field *> list;
        for (const ModelFields::Field &field : ModelFields::all())
            if (field.record == ModelFields::Record::Output && SettingCatalogue::deviceWide(field))
                list.append(&field);
        return list;
    }();
    return fields;
}

bool sameBytes(const OutputInfo &a, const OutputInfo &b, const ModelFields::Field &field) {
    return std::memcmp(reinterpret_cast<const char *>(&a) + field.offset,
                       reinterpret_cast<const char *>(&b) + field.offset, ModelFields::size(field.type)) == 0;
}

void copyField(const OutputInfo &from, OutputInfo &to, const ModelFields::Field &field) {
    std::memcpy(reinterpret_cast<char *>(&to) + field.offset,
                reinterpret_cast<const char *>(&from) + field.offset, ModelFields::size(field.type));
}

} // namespace

bool holdsNoChannelValues(const OutputInfo &record) {
    static const OutputInfo zero{};
    OutputInfo own = record;
    for (const ModelFields::Field *field : deviceWideFields())
        copyField(zero, own, *field);
    return std::memcmp(&own, &zero, sizeof own) == 0;
}

DeviceModel::DeviceModel(QObject *parent) : QObject(parent) {}

const InputInfo &DeviceModel::input(int device, int channel) const {
    static const InputInfo none{};
    const InputInfo *record = slot(InputInfoTable, device, channel);
    return record ? *record : none;
}

const OutputInfo &DeviceModel::output(int device, int channel) const {
    static const OutputInfo none{};
    const OutputInfo *record = slot(OutputInfoTable, device, channel);
    return record ? *record : none;
}

const SystemInfo &DeviceModel::system(int device) const {
    static const SystemInfo none{};
    const SystemInfo *record = slot(SystemInfoTable, device);
    return record ? *record : none;
}

void DeviceModel::editInput(int device, int channel, const std::function<void(InputInfo &)> &edit) {
    InputInfo *record = slot(InputInfoTable, device, channel);
    if (!record) return;
    const InputInfo before = *record;
    edit(*record);
    announceInput(device, channel, before);
}

// A device-wide value changed through any one channel's record is the device's value: it is written to
// all four channel records before anyone hears of the change, so every record (and so every saved file)
// says the same. Channel slot 0 is no channel and stays as it is.
void DeviceModel::editOutput(int device, int channel, const std::function<void(OutputInfo &)> &edit) {
    if (!slot(OutputInfoTable, device, channel)) return;
    const std::span<OutputInfo> row = deviceRow(OutputInfoTable, device);
    OutputInfo before[kChannelSlots];
    std::copy(row.begin(), row.end(), std::begin(before));
    edit(row[channel]);
    if (channel >= 1)
        for (const ModelFields::Field *field : deviceWideFields()) {
            if (sameBytes(before[channel], row[channel], *field)) continue;
            for (int other = 1; other < kChannelSlots; ++other)
                if (other != channel) copyField(row[channel], row[other], *field);
        }
    announceOutput(device, channel, before[channel]);
    for (int other = 1; other < kChannelSlots; ++other)
        if (other != channel) announceOutput(device, other, before[other]);
}

void DeviceModel::setInput(int device, int channel, const InputInfo &record) {
    editInput(device, channel, [&record](InputInfo &r) { r = record; });
}

void DeviceModel::setOutput(int device, int channel, const OutputInfo &record) {
    editOutput(device, channel, [&record](OutputInfo &r) { r = record; });
}

void DeviceModel::setSystem(int device, const SystemInfo &record) {
    SystemInfo *held = slot(SystemInfoTable, device);
    if (!held) return;
    const bool differs = std::memcmp(held, &record, sizeof record) != 0;
    *held = record;
    if (differs) emit changed(device, 0, QStringLiteral("Version"));
}

void DeviceModel::announceInput(int device, int channel, const InputInfo &before) {
    const InputInfo *now = slot(InputInfoTable, device, channel);
    if (!now) return;
    for (const QString &field : differingFields(ModelFields::Record::Input, before, *now))
        emit changed(device, channel, field);
}

void DeviceModel::announceOutput(int device, int channel, const OutputInfo &before) {
    const OutputInfo *now = slot(OutputInfoTable, device, channel);
    if (!now) return;
    for (const QString &field : differingFields(ModelFields::Record::Output, before, *now))
        emit changed(device, channel, field);
}

QByteArray DeviceModel::image() const {
    QByteArray bytes;
    bytes.reserve(ConfigFile::FileSize);
    for (int device = 1; device <= 2; ++device) {
        const std::span<const InputInfo> row = deviceRow(InputInfoTable, device);
        bytes.append(reinterpret_cast<const char *>(row.data()), qsizetype(row.size_bytes()));
    }
    for (int device = 1; device <= 2; ++device) {
        const std::span<const OutputInfo> row = deviceRow(OutputInfoTable, device);
        bytes.append(reinterpret_cast<const char *>(row.data()), qsizetype(row.size_bytes()));
    }
    return bytes;
}

bool DeviceModel::applyImage(const QByteArray &bytes) {
    static_assert(2 * sizeof InputInfoTable[1] + 2 * sizeof OutputInfoTable[1] == ConfigFile::FileSize,
                  "the file stores the records raw");
    if (bytes.size() != ConfigFile::FileSize) return false;
    // Files from earlier releases hold a device's system values in channel 1 only, and anything in the
    // other channels. Channel 1's are the ones a push has always sent, so they are the device's.
    const QByteArray image = ModelFields::withDeviceWideValuesAligned(bytes);
    for (int device = 1; device <= 2; ++device)
        for (int slot = 0; slot < kChannelSlots; ++slot) {
            InputInfo in;
            std::memcpy(&in, image.constData() + ConfigFile::inputRecordOffset(device, slot), sizeof in);
            setInput(device, slot, in);
            OutputInfo out;
            std::memcpy(&out, image.constData() + ConfigFile::outputRecordOffset(device, slot), sizeof out);
            setOutput(device, slot, out);
        }
    return true;
}
