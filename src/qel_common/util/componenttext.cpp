/*
 * Turns a component into its form text and back through FormTextWriter and FormTextReader. When
 * reading, TextToComponent keeps the component under the parent it had before and then applies any
 * Width and Height it was given.
 */
#include "qel_common/util/componenttext.h"

#include "platform/component/component.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"

#include <QMetaProperty>

namespace {

void setSize(qv::Component *component, const char *property, int value)
{
    const QMetaObject *meta = component->metaObject();
    const int index = meta->indexOfProperty(property);
    // A component without that property is left as it is.
    if (index >= 0)
        meta->property(index).write(component, value);
}

} // namespace

void ComponentToText(const qv::Component *component, QString &text, const qv::Component *ancestor)
{
    Q_ASSERT(component);
    text = qv::FormTextWriter::write(*component, ancestor);
}

void TextToComponent(qv::Component *component, const QString &text, int width, int height, bool keepWhatWasRead)
{
    Q_ASSERT(component);
    // The parent is taken before reading because the read may give the component another one,
    // which place then undoes.
    qv::Component *parent = component->parentComponent();
    const auto place = [&] {
        if (component->parentComponent() != parent)
            component->setParentComponent(parent);
        // Zero or a negative value keeps the size that was read.
        if (width > 0)
            setSize(component, "Width", width);
        if (height > 0)
            setSize(component, "Height", height);
    };
    if (!keepWhatWasRead) {
        qv::FormTextReader::read(*component, text);
        place();
        return;
    }
    try {
        qv::FormTextReader::readKeepingWhatWasRead(*component, text);
    } catch (...) {
        place();
        throw;
    }
    place();
}
