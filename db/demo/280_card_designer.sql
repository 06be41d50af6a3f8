-- The rubric's card laid out by hand in the card designer: the title and the order in a group box, a
-- line and a hint under them. Written as the old program stored layouts (defaults left out, Cyrillic as
-- #NNNN codes, which the designer reads and writes back as quoted text), with the card's size kept apart
-- in FormWidth and FormHeight. Instance cards of rubrics show this layout.

update APP_InstanceCards set FormWidth = 520, FormHeight = 236,
  CardControls = 'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 520
  Height = 236
  BevelOuter = bvNone
  TabOrder = 0
  object gbRubric: TGroupBox
    Left = 8
    Top = 8
    Width = 504
    Height = 152
    Caption = #1056#1091#1073#1088#1080#1082#1072'' ''#1089#1072#1081#1090#1072
    TabOrder = 0
    object zrTitle: TZRTextControl
      Left = 12
      Top = 24
      Width = 480
      Height = 40
      BevelOuter = bvNone
      TabOrder = 0
      AttribAlias = ''Rubric.Title''
      LabelPosition = lpTop
    end
    object zrSortOrder: TZRNumControl
      Left = 12
      Top = 88
      Width = 160
      Height = 40
      BevelOuter = bvNone
      TabOrder = 1
      AttribAlias = ''Rubric.SortOrder''
      LabelPosition = lpTop
    end
  end
  object bvLine: TBevel
    Left = 8
    Top = 172
    Width = 504
    Height = 4
    Shape = bsTopLine
  end
  object lblHint: TLabel
    Left = 8
    Top = 184
    Width = 504
    Height = 32
    AutoSize = False
    Caption = #1055#1086#1088#1103#1076#1086#1082'' ''#1079#1072#1076#1072#1105#1090'' ''#1084#1077#1089#1090#1086'' ''#1088#1091#1073#1088#1080#1082#1080'' ''#1089#1088#1077#1076#1080'' ''#1089#1086#1089#1077#1076#1085#1080#1093'': ''#1084#1077#1085#1100#1096#1077#1077'' ''#1095#1080#1089#1083#1086'' ''#1089#1090#1086#1080#1090'' ''#1074#1099#1096#1077''.''
    WordWrap = True
  end
end
'
where IdBaseType = 1;
