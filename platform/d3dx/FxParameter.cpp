/*
 * Pairs a parameter's own copy of its declaration with a value that may have other owners, and
 * fills the D3DX description from both.
 */
#include "platform/d3dx/FxParameter.h"

FxParameter::FxParameter(const FxParameterDeclaration& declaration, std::shared_ptr<FxValue> value)
    : FxHandle(declaration.name), m_declaration(declaration), m_value(std::move(value))
{
}

void FxParameter::Describe(D3DXPARAMETER_DESC* desc) const
{
    desc->Name = DescriptionName();
    // The text belongs to m_declaration, so the pointer lasts only as long as this parameter; no
    // semantic gives null.
    desc->Semantic = m_declaration.semantic.empty() ? nullptr : m_declaration.semantic.c_str();
    desc->Class = m_declaration.parameterClass;
    desc->Type = m_declaration.type;
    desc->Rows = m_declaration.rows;
    desc->Columns = m_declaration.columns;
    desc->Elements = m_declaration.elements;
    desc->Annotations = m_declaration.annotations;
    desc->StructMembers = 0;
    desc->Flags = m_declaration.shared ? D3DX_PARAMETER_SHARED : 0;
    desc->Bytes = m_value->Bytes();
}
