-- The image attribute control in the demo: the base type "Картинка" (group «Элементы карточек») whose
-- card shows its picture attribute through the picture control (fitted, with the tool bar), with two
-- instances holding a small JPEG and a GIF; and photographs (JPEG) of the two authors Иванова and
-- Петров in place of their square bitmaps.

begin;

insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal)
select 'Элементы карточек', 10
where not exists (select 1 from MD_BaseTypeGroups where BaseTypeGroupName = 'Элементы карточек');

insert into MD_BaseTypes (IdBaseTypeGroup, BaseTypeName, BaseTypeAlias, BaseTypeDescript, Ordinal)
select g.IdBaseTypeGroup, 'Картинка', 'CardPicture', 'Картинка в элементе изображения карточки', 1
from MD_BaseTypeGroups g
where g.BaseTypeGroupName = 'Элементы карточек'
  and not exists (select 1 from MD_BaseTypes where BaseTypeAlias = 'CardPicture');

insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, BaseAttribName, BaseAttribAlias, BaseAttribDescript,
                            AllowNull, Ordinal)
select t.IdBaseType, a.AttribType, a.Name, a.Alias, a.Descript, a.AllowNull, a.Ordinal
from MD_BaseTypes t,
     (values (7, 'Название', 'CardPicture.Title', 'Подпись к картинке', false, 1),
             (8, 'Изображение', 'CardPicture.Image', 'Картинка (JPEG, GIF или точечный рисунок)', true, 2))
       as a(AttribType, Name, Alias, Descript, AllowNull, Ordinal)
where t.BaseTypeAlias = 'CardPicture'
  and not exists (select 1 from MD_BaseAttribs b where b.BaseAttribAlias = a.Alias);

insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue)
select IdBaseAttrib, 'graphic', 'True' from MD_BaseAttribs where BaseAttribAlias = 'CardPicture.Image'
on conflict do nothing;

insert into APP_BaseTypeView (IdBaseType, IdIconOpened, IdIconClosed, IgnoreCheckOut)
select IdBaseType, 8, 8, false from MD_BaseTypes where BaseTypeAlias = 'CardPicture'
on conflict do nothing;

insert into USR_AllowedBaseTypes (IdRole, IdBaseType)
select r.IdRole, t.IdBaseType from MD_BaseTypes t, (values (1), (2)) as r(IdRole)
where t.BaseTypeAlias = 'CardPicture'
on conflict do nothing;

insert into MD_Instances (IdBaseType, InstanceName, GeneratorStatus, Created, LastModified, LastUser, CreatedBy)
select t.IdBaseType, i.Name, 0, '2024-03-01 10:00', '2024-03-01 10:00', 'qv_demo', 'qv_demo'
from MD_BaseTypes t, (values ('Восход (JPEG)'), ('Ёлка (GIF)')) as i(Name)
where t.BaseTypeAlias = 'CardPicture'
  and not exists (select 1 from MD_Instances m where m.IdBaseType = t.IdBaseType and m.InstanceName = i.Name);

insert into MD_DStoreString (IdInstance, IdBaseAttrib, IdBaseType, AttribValue)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, i.InstanceName
from MD_Instances i join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardPicture.Title'
on conflict do nothing;

insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue, FileName)
select i.IdInstance, a.IdBaseAttrib, i.IdBaseType, decode(p.Bytes, 'hex'), p.FileName
from MD_Instances i
join MD_BaseAttribs a on a.IdBaseType = i.IdBaseType and a.BaseAttribAlias = 'CardPicture.Image'
join (values ('Восход (JPEG)', 'sunrise.jpg', ''
    ||   'ffd8ffe000104a46494600010100000100010000ffdb00430006040506050406060506070706080a100a0a09090a140e0f0c'
    ||   '1017141818171416161a1d251f1a1b231c1616202c20232627292a29191f2d302d283025282928ffdb0043010707070a080a'
    ||   '130a0a13281a161a282828282828282828282828282828282828282828282828282828282828282828282828282828282828'
    ||   '2828282828282828ffc0001108007800a003012200021101031101ffc4001c00010101000301010100000000000000000004'
    ||   '07050608030102ffc40044100001020402060606060709000000000000010203051213041106165461a3d20721314151d114'
    ||   '17225571811532a1a4b2c12433425253b1f06263647273828391c2ffc4001a01010100030101000000000000000000000004'
    ||   '0102030506ffc4002b11000103030205020701000000000000000001031202111304d115213151a10571142252618191f041'
    ||   'ffda000c03010002110311003f00eb740a0aa8141f5790f96812d0282aa050320812d0282aa050320812d0282aa050320812'
    ||   'd0282aa050320812d0282aa050320812d0282aa050320812d0282aa050320812d0282aa050320812d0282aa050320814db16'
    ||   'caa81410642a812db16caa8140c8204b6c5b2aa050320812db16caa839191c8b1f3cc5fa3cb30ee8cf4eb72f63589e2aabd4'
    ||   '815db735328daaf24384b62d9b5c8ba25c242635f3ac6448f13b56140f6189bb354cd7ec3b760f42747309faa93e15dfeaa2'
    ||   'c5fc4aa4f56b694e9cca29d156bd791e66b62d9e9bc5e86e8ee29b94593e0da9fdd43b7f8723abcefa2895e25af7ca7111b0'
    ||   '517b518f5b90fe1d7ed27c73514eb695ebc8cd5a1ad3a7330cb62d9d8f49345e67a3d1d19318194372e4c8ccf6a1bfe0bf92'
    ||   'e4a70d41423a8a9742656d516ca4b6c5b2aa0503218812db16caa8140c8204b6c5b2aa0503208155b16caa81410642a812db'
    ||   '16caa8140c8204b6c5b2aa0fd6c2572a23515557a91106410392d10d19c4691cc92041ce1e1e1e4e8f1b2ea637cd7b93c8df'
    ||   '24d2ac249b010f072f8490a0b3af7b97bdcabdea41a1b23648647030d4a7a4392b8ee4ef7af6fc93b3e47384ee38b5afd8bd'
    ||   '9691b4bffa000723b000007c71d84818ec245c36321323408a94bd8e4cd150c2b4f343e268ee312240aa24ba33b285117b5a'
    ||   'bfb8edfe1e3f2537b219e4b204e25788c0e29115915b923b2eb6bbb9c9bd17ace8db8b429c9d691c4fb9e67b62d9c8e3b051'
    ||   '7058c8f858e994582f586e4de8b91f0a0a721e7c096d8b65540a0641025b62d95502819040aa8dc28dc5540a083214c0968d'
    ||   'c28dc5540a0641025a371cfe81e05b8dd2bc031e9ec31f757fda8ae4fb510e2a83b87456c6eb1c55776a619d4fc6a6fe5999'
    ||   '472e6d4d1ccd600064a8000000000000031ee95302d81a4b7d89d58982d7aff99336ff00244ffb3a751b8d2fa5c63562cad5'
    ||   '3ebd31117e1ece5f999f506276e44d5d1f3292d1b851b8aa81418c869025a370a3715502819040a6d8b65540a0872154096d'
    ||   '8b65540a0641025b673fa091930ba4f84572e4d88ab097e68a89f6e471541fd43ae1446be1aab5ed5473553b95023b65b881'
    ||   'b9821924c19349641c5332457264f6a7ecb93b53faeec8b8bd16e974360003200000001f1c66261e130b17111dd4c386d573'
    ||   '97faef00cd7a4d8e91e7b0a0b5734810511c9e0e5555fe591d42d9c94c711131d8e8f8a8bf5e2bd5ca9e1e09f2ec27a082a7'
    ||   '6eb731125b62d9550283190c4096d8b65540a0641029a370a371550283cfc855025a370a371c069c4cf192bf42f428d6ae57'
    ||   '57b2d767953976a6f53ab6b44e36ce133c8cccf4b4fe92ebeda394aa597df6348a370a3719beb44e36ce133c86b44e36ce13'
    ||   '3c84cedc09fee9e76364d169cbe4f8a547a2bb0b1552e353b53fb49bcd370f1a1e220b22c07b5f0de99b5c9d8a793b5a271b'
    ||   '67099e45d2fd3fd2697b5cdc1cd1d0d8eeb56d986e4cfc72569531abc7caae86abe82faf4a93cec7a981e64f5a1a61ef7fbb'
    ||   '41e41eb434c3deff007683c851f1cdf65fefc9af00d47d54fed763d360f327ad0d30f7bfdda0f20f5a1a61ef7fbb41e41f1c'
    ||   'df65fefc8e01a8faa9fdaec7a69ce46355ce546b51335555c9110ceb4be7df493fd170abfa23173577f117c7e06458ee90f4'
    ||   'a71d06d62a6ae7c35ed6a4186d45f8e4d4cce3b5a271b67099e4707b59348d3d0da9f417d3ad49e76348a370a3719beb44e3'
    ||   '6ce133c86b44e36ce133c89266dc09fee9e76348a370a3719beb44e36ce133c8e7f42e718f994d22c1c647b90db055e89435'
    ||   '3aea6a7726f513393de8ef3342b952a593df63b4d1b851b8aa81418c879902ab62d95502820c855033ae945b4fd19ff2ff00'
    ||   'e0e886e13591e066d6be908176d6747b6e6e59e59f62a782106a5c8f61e33f98eb4bd4a2594f6f47ea0db0ca37522dd37f73'
    ||   '1e06c3a9723d878cfe61a9723d878cfe6339e929e2ccf65f1b98f0361d4b91ec3c67f30d4b91ec3c67f30cf48e2ccf65f1b9'
    ||   '8f0361d4b91ec3c67f30d4b91ec3c67f30cf48e2ccf65f1b98f0361d4b91ec3c67f30d4b91ec3c67f30cf48e2ccf65f1b98f'
    ||   '0361d4b91ec3c67f30d4b91ec3c67f30cf48e2ccf65f1b98f0361d4b91ec3c67f30d4b91ec3c67f30cf48e2ccf65f1b98f1d'
    ||   'b3a344ce7b1d3fc33bf134eeba9723d878cfe62b95e8ecb65788746c061ad4573685756e775668b975aaf821857e954e470d'
    ||   '4fa8b4eb555088b75f6dcaad8b65540a0e590f0a0556c5b008eea51616c5b005d4585b16c01751616c5b005d4585b16c0175'
    ||   '1616c5b005d4585b16c01751616c5b005d4585b16c01751616c5b005d458ffd9'    ), ('Ёлка (GIF)', 'tree.gif', ''
    ||   '47494638396160004000f500008040203a8a3a4590444f964e599c5763a2616ca76a75ac727db27a86b6828ebb8a95c0919d'
    ||   'c498a4c89faacca5b0cfabb6d3b1bcd6b6c1d9bbc6dcc0cbdfc4cfe1c8d3e4ccd7e6cfdae8d2dde9d5dfebd8e2ecdae3eddc'
    ||   'e5eedde6efdee7f0dfe8f0e00000000000000000000000000000000000000000000000000000000000000000000000000000'
    ||   '0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000'
    ||   '000000000021f90400000000002c00000000600040000006fe409070482c1a8fc8a472c96c3a9fd0a8744aad5aafd8ac76cb'
    ||   'ed7abfe0b0784c2e9bcfe34d60836e331101847b7e7c04ee0fba1e64b9fb2d7b6e1d037e77031d81680a857e0a8966118c85'
    ||   '118f6318928c18956105988505889b5d0c9e8c0ca25c13a59213a85919ab986cae5607b19207b4550eb7980ea1ba4f15bd9e'
    ||   '80c14e1d02c49802b3c74b09cb9e09cf4b10d2a510d54817d8ab17db451f04dea504c0e10be5ab0be14212ebb112e1b0f1b1'
    ||   '19db06f6b106d50dfbb71a1ca300b017055d6a0af672260a8ec25b7250d979d82bcfa63e1489194b342823b1438f167924e6'
    ||   '2850a491cb28e9b984529aa6391d3ab55c56800ea999d24eb581570e8086cf9f407fae6b752661cfa04801c4c367c6d6baa4'
    ||   '48e3e52ac32b1ed4a0f61c901966ef2ad07d1bbf24dbe755a8bd6661a2912dab741fb52fd700b26dbb4f5b179672d92a04b7'
    ||   'a503b98273159edba24e616085edb2f034acf7e1bc2bf51e1e7ec8944a077d14272bec57e55f46cd0ab54ee1fab971c68352'
    ||   '50827ee8ce4b0774ad63cb1e1204003b'    )) as p(Name, FileName, Bytes) on p.Name = i.InstanceName
on conflict (IdInstance, IdBaseAttrib) do update set AttribValue = excluded.AttribValue, FileName = excluded.FileName;

-- The authors' photographs.
update MD_DStoreBlob set FileName = 'ivanova.jpg', AttribValue = decode(''
    ||   'ffd8ffe000104a46494600010100000100010000ffdb00430006040506050406060506070706080a100a0a09090a140e0f0c'
    ||   '1017141818171416161a1d251f1a1b231c1616202c20232627292a29191f2d302d283025282928ffdb0043010707070a080a'
    ||   '130a0a13281a161a282828282828282828282828282828282828282828282828282828282828282828282828282828282828'
    ||   '2828282828282828ffc00011080050004003012200021101031101ffc4001b00000203010101000000000000000000000004'
    ||   '030506070102ffc400301000010303010604040700000000000000010002030411130506122131415122426191325272a123'
    ||   '7181b1c1d1e1ffc4001801000301010000000000000000000000000001040305ffc400201100020300020105000000000000'
    ||   '00000000010203110405712231324181ffda000c03010002110311003f00ebd91191299119173cac6f2232253229638e5905'
    ||   'd8c711dfa24326c88c8a29219a317746eb771c54391019837911912991191310ae44644a6fa37d302ff4aa4123734a2edf28'
    ||   '3d7d55b2f885823858c1c9a005f6a76f594c63881576a7480c6e9a2167378b80ea158af109e0dad5865b2232282a3f0e7958'
    ||   '3cae2df62a3df54130b644644ae4464408dee9750daaa18a406e40dd77e6136b09a66a92504c5ccf146ef8984f3ff56a2975'
    ||   'ba19da2f3089df2c9c2dfaf258ca2d144669a2cd45533369e07cb21b3582e52951acd0c009350c79ed1f8afecb33abeb0faf'
    ||   '76eb46e400dc37a9f529462d84a69103e62f7b9ce3c5c6e579912b911916e4e2b91191299178650d0492001c4929868e6446'
    ||   '4593d476b29e07165230d43c70debd9befd5524db55a949f03a28be865ff007bab6be05d35b99e4ca57c22747c88c8b9b43b'
    ||   '53a9c67c72472fd6c1fc595c69fb5d148436ba2311f9d9c5bedcc7dd39f5f7416e6f8146f83363911912514ec9636be27b5e'
    ||   'c70b8734dc15f59145986da2991637697577d54cea681e453b0d9d6f39fe95f6a75260d3ea2469b3834807b13c02c22eaf5b'
    ||   '4293763faf625e44daf4a04210bb24808421005a683aac9a75406b9c4d33cf8dbdbd47aaddb650e00b4820f1042e60b65b3b'
    ||   '5264d2e30e373192cf6e5f6b2e4f6542c56afd2ae3cdfc59ffd9'  , 'hex')
where IdInstance = 4 and IdBaseAttrib = 5;
update MD_DStoreBlob set FileName = 'petrov.jpg', AttribValue = decode(''
    ||   'ffd8ffe000104a46494600010100000100010000ffdb00430006040506050406060506070706080a100a0a09090a140e0f0c'
    ||   '1017141818171416161a1d251f1a1b231c1616202c20232627292a29191f2d302d283025282928ffdb0043010707070a080a'
    ||   '130a0a13281a161a282828282828282828282828282828282828282828282828282828282828282828282828282828282828'
    ||   '2828282828282828ffc00011080050004003012200021101031101ffc4001b00000203010101000000000000000000000004'
    ||   '050607030201ffc4002f10000103030106040505000000000000000100020304051311062122314161125191b1324281a1f0'
    ||   '536272d1e1ffc4001a010002030101000000000000000000000000020103050406ffc4001c11000301010003010000000000'
    ||   '00000000000102031104214112ffda000c03010002110311003f00d53223224b277464eebb8e01dc88c892c9dd758a39651a'
    ||   'b18e23cfa2574a575b254ba7c486322322e124334635746ed3cc6f5c727744d2af72fa4d4b9f4d0ee44644964ee8c9dd30a2'
    ||   '791191279119104961b4d2095b9e61ab7e56f9f7530bc40c1142c60e4d680bdaf3fb6af5a6d9bd8e4b29e2051b74a306374d'
    ||   '08d1cddee03a852484b96b5957ea46d339d27f3454b223225ea488aa258c1f81c5be8573c8bd0a7d5d301ae3e09e44644964'
    ||   '464401a35a2a5b576f8a4075701e1776239a7167768bbcb6e98b99c71bbe3613cffd56fa4da0b7d4346b3889dd5b270e9f5e'
    ||   '4b17c8f16a29b95d46c61e4cdcf29f192ab9554eca6a792690e8d60d4a4aa6f96ea7692ea963cf947c5afa6e553bd5f1f717'
    ||   '781a0c74ed3a86f53dca5c7c6bd1fb5c436de4c66bd3eb38be72f7b9ce3bdc752be6449644645b86289644644964ee874a1a'
    ||   'd25c40037927a209e0ee446454dba6d952d3b8c746c352f1b8bb5f0b3d7afe6f5013ed85d64f81d0c3fc19afbeaab7a4a1d6'
    ||   '6d9a8e446459641b5f768cf1cb14bd9f181eda29bb6edac3210cb842613fa8ce26fd4731f742d2583ce9178c88c8908aa193'
    ||   '46d9227b5ec70d439a75057ac9dd389c14c8a8bb557a7d64efa5a77914d19d1da7ceefebf3c958aed5669edb5323490e0c21'
    ||   'a7c89dc3dd676aad6b9e8bb29fa08421505c08421004c6cede64b65486bdc4d2bcf1b39e9fb877f75a1b650e687348208d41'
    ||   '1d5648af5b315465b4441c497464b3d397d8857655f0a749fa7fffd9'  , 'hex')
where IdInstance = 5 and IdBaseAttrib = 5;

-- The card: the title on top, the picture control below, filling the rest.
insert into APP_InstanceCards (IdBaseType, FormWidth, FormHeight, CardControls)
select t.IdBaseType, 560, 460, 'object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 560
  Height = 460
  BevelOuter = bvNone
  TabOrder = 0
  object zrTitle: TZRTextControl
    Left = 8
    Top = 8
    Width = 540
    Height = 40
    BevelOuter = bvNone
    TabOrder = 0
    AttribAlias = ''CardPicture.Title''
    LabelPosition = lpTop
  end
  object zrImage: TZRSimpleGraphicControl
    Left = 8
    Top = 56
    Width = 540
    Height = 390
    Anchors = [akLeft, akTop, akRight, akBottom]
    BevelOuter = bvNone
    TabOrder = 1
    AttribAlias = ''CardPicture.Image''
    LabelPosition = lpTop
    JpegQuality = 85
  end
end
'
from MD_BaseTypes t where t.BaseTypeAlias = 'CardPicture'
on conflict (IdBaseType) do update set FormWidth = excluded.FormWidth, FormHeight = excluded.FormHeight,
  CardControls = excluded.CardControls;

commit;
