// The data module's instance operations: forwarded to its instance exchange.

#include "shell/datamodule/tdm.h"

int Tdm::LoadInstanceXML(int IdBaseType, int IdInstance, qv::xml::XmlDocument &Doc)
{
    return m_instanceControl->LoadInstanceXML(IdBaseType, IdInstance, Doc);
}

int Tdm::SaveInstanceXML(int IdInstance, qv::xml::XmlDocument &Doc, TAttribStreamEvent StreamProvider,
                         TDataProgressEvent ProgressProc)
{
    // Both callbacks are taken by value and not used again here, so they are moved on to the
    // exchange instead of being copied.
    return m_instanceControl->SaveInstanceXML(IdInstance, Doc, std::move(StreamProvider), std::move(ProgressProc));
}

void Tdm::DeleteInstance(int IdInstance)
{
    m_instanceControl->DeleteInstance(IdInstance);
}

int Tdm::VerifySignature(int IdInstance, TDataProgressEvent ProgressProc)
{
    return m_instanceControl->VerifySignature(IdInstance, std::move(ProgressProc));
}

void Tdm::LoadAttributeData(int IdInstance, const QString &AttribAlias, QIODevice &Stream, qint64 Size,
                            const QByteArray &Checksum, const TDataProgressEvent &ProgressProc)
{
    // SaveInstanceFiles also reaches this method through its form's loader, in that case with Size
    // 0 and an empty Checksum.
    m_instanceControl->LoadAttributeData(IdInstance, AttribAlias, Stream, Size, Checksum, ProgressProc);
}

void Tdm::CheckControllerError(qv::com::HRESULT Code, const QString &Context)
{
    // Whatever this call does with a failing Code is left entirely to the instance exchange.
    m_instanceControl->CheckControllerError(Code, Context);
}
