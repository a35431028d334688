<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About MapEditor</source>
        <translation>О программе MapEditor</translation>
    </message>
    <message>
        <source>&lt;b&gt;MapEditor&lt;/b&gt;, version %1&lt;br&gt;Velmor Map Editor for .velMap maps&lt;br&gt;&lt;br&gt;Built with Qt %2 (running on Qt %3), OpenGL 3.3 core, %4.</source>
        <translation>&lt;b&gt;MapEditor&lt;/b&gt;, версия %1&lt;br&gt;Редактор карт Velmor для карт .velMap&lt;br&gt;&lt;br&gt;Собран с Qt %2 (работает на Qt %3), OpenGL 3.3 core, %4.</translation>
    </message>
</context>
<context>
    <name>CClassView</name>
    <message>
        <source>&amp;Sort Alphabeticaly</source>
        <translation>&amp;Сортировать по алфавиту</translation>
    </message>
    <message>
        <source>Sort by &amp;Type</source>
        <translation>Сортировать по &amp;типу</translation>
    </message>
    <message>
        <source>Sort by Acc&amp;ess</source>
        <translation>Сортировать по &amp;доступу</translation>
    </message>
    <message>
        <source>Group by t&amp;ype</source>
        <translation>&amp;Группировать по типу</translation>
    </message>
    <message>
        <source>Class View</source>
        <translation>Библиотека</translation>
    </message>
    <message>
        <source>Sorting</source>
        <translation>Сортировка</translation>
    </message>
    <message>
        <source>Add the folder %1 to the object library?</source>
        <translation>Добавить папку %1 в библиотеку объектов?</translation>
    </message>
    <message>
        <source>%1: no picture could be drawn of this model</source>
        <translation>%1: изображение этой модели построить не удалось</translation>
    </message>
    <message>
        <source>Prefabs</source>
        <translation>Префабы</translation>
    </message>
    <message numerus="yes">
        <source>%1: a prefab of %n object(s)</source>
        <translation>
            <numerusform>%1: префаб из %n объекта</numerusform>
            <numerusform>%1: префаб из %n объектов</numerusform>
            <numerusform>%1: префаб из %n объектов</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing placed: click on the ground</source>
        <translation>Ничего не поставлено: щёлкните по земле</translation>
    </message>
    <message>
        <source>Place %1</source>
        <translation>Поставить: %1</translation>
    </message>
</context>
<context>
    <name>CConflictsPane</name>
    <message>
        <source>Conflicts</source>
        <translation>Конфликты</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Элемент</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Поле</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>Основа</translation>
    </message>
    <message>
        <source>Ours</source>
        <translation>Наше</translation>
    </message>
    <message>
        <source>Theirs</source>
        <translation>Их</translation>
    </message>
    <message>
        <source>Take Ours</source>
        <translation>Взять наше</translation>
    </message>
    <message>
        <source>Keep our value for the chosen conflicts</source>
        <translation>Оставить наше значение для выбранных конфликтов</translation>
    </message>
    <message>
        <source>Take Theirs</source>
        <translation>Взять их</translation>
    </message>
    <message>
        <source>Take their value for the chosen conflicts</source>
        <translation>Взять их значение для выбранных конфликтов</translation>
    </message>
    <message>
        <source>All Ours</source>
        <translation>Всё наше</translation>
    </message>
    <message>
        <source>Keep our value for every conflict</source>
        <translation>Оставить наше значение для всех конфликтов</translation>
    </message>
    <message>
        <source>All Theirs</source>
        <translation>Всё их</translation>
    </message>
    <message>
        <source>Take their value for every conflict</source>
        <translation>Взять их значение для всех конфликтов</translation>
    </message>
    <message>
        <source>Show in View</source>
        <translation>Показать в виде</translation>
    </message>
    <message>
        <source>Select the chosen conflict&apos;s object and frame it</source>
        <translation>Выделить объект выбранного конфликта и показать его</translation>
    </message>
    <message>
        <source>1 conflict left from a merge. Take ours or theirs for it.</source>
        <translation>После слияния остался 1 конфликт. Возьмите наше или их значение.</translation>
    </message>
    <message>
        <source>%1 conflicts left from a merge. Take ours or theirs for each.</source>
        <translation>Конфликтов после слияния: %1. Для каждого возьмите наше или их значение.</translation>
    </message>
    <message>
        <source>No conflicts left. Save the map, then git add it to finish the merge.</source>
        <translation>Конфликтов не осталось. Сохраните карту и выполните git add, чтобы завершить слияние.</translation>
    </message>
    <message>
        <source>This map has no merge conflicts.</source>
        <translation>В этой карте нет конфликтов слияния.</translation>
    </message>
    <message>
        <source>Choose the conflicts to settle first.</source>
        <translation>Сначала выберите конфликты.</translation>
    </message>
    <message>
        <source>Take All Theirs</source>
        <translation>Взять всё их</translation>
    </message>
    <message>
        <source>Take All Ours</source>
        <translation>Взять всё наше</translation>
    </message>
    <message>
        <source>Not settled: %1</source>
        <translation>Не решено: %1</translation>
    </message>
</context>
<context>
    <name>CDocument</name>
    <message>
        <source>Untitled</source>
        <translation>Без имени</translation>
    </message>
</context>
<context>
    <name>CFileView</name>
    <message>
        <source>File View</source>
        <translation>Объекты</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>Свойства</translation>
    </message>
</context>
<context>
    <name>CLayersPane</name>
    <message>
        <source>Layers</source>
        <translation>Слои</translation>
    </message>
    <message>
        <source>Layer</source>
        <translation>Слой</translation>
    </message>
    <message>
        <source>Shown</source>
        <translation>Видим</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Закреплён</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Объекты</translation>
    </message>
    <message>
        <source>New Layer</source>
        <translation>Новый слой</translation>
    </message>
    <message>
        <source>Layer %1</source>
        <translation>Слой %1</translation>
    </message>
    <message>
        <source>Delete Layer</source>
        <translation>Удалить слой</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Выше</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Ниже</translation>
    </message>
    <message>
        <source>Move Selection to Layer</source>
        <translation>Перенести выделение в слой</translation>
    </message>
    <message>
        <source>Select All in Layer</source>
        <translation>Выделить всё в слое</translation>
    </message>
    <message>
        <source>Isolate</source>
        <translation>Только этот</translation>
    </message>
    <message>
        <source>The active layer: new objects go here</source>
        <translation>Активный слой: новые объекты попадают сюда</translation>
    </message>
    <message>
        <source>Rename Layer %1</source>
        <translation>Переименовать слой %1</translation>
    </message>
    <message>
        <source>Hide Layer %1</source>
        <translation>Скрыть слой %1</translation>
    </message>
    <message>
        <source>Show Layer %1</source>
        <translation>Показать слой %1</translation>
    </message>
    <message>
        <source>Lock Layer %1</source>
        <translation>Закрепить слой %1</translation>
    </message>
    <message>
        <source>Unlock Layer %1</source>
        <translation>Открепить слой %1</translation>
    </message>
    <message>
        <source>Layer Colour</source>
        <translation>Цвет слоя</translation>
    </message>
    <message>
        <source>Colour Layer %1</source>
        <translation>Цвет слоя %1</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Переименовать</translation>
    </message>
    <message>
        <source>Colour...</source>
        <translation>Цвет...</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выделить</translation>
    </message>
    <message>
        <source>Move Selection Here</source>
        <translation>В этот слой</translation>
    </message>
</context>
<context>
    <name>CLogList</name>
    <message>
        <source>Popup</source>
        <translation>Меню</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Очистить</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Печать...</translation>
    </message>
    <message>
        <source>&amp;About MapEditor...</source>
        <translation>&amp;О программе MapEditor...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>Customize...</source>
        <translation>Настройка...</translation>
    </message>
    <message>
        <source>Add &amp;Library Folder...</source>
        <translation>Добавить папку &amp;библиотеки...</translation>
    </message>
    <message>
        <source>Add Library Folder</source>
        <translation>Добавить папку библиотеки</translation>
    </message>
    <message>
        <source>&amp;Reset Library Folders</source>
        <translation>&amp;Сбросить папки библиотеки</translation>
    </message>
    <message>
        <source>Pr&amp;eferences...</source>
        <translation>Па&amp;раметры...</translation>
    </message>
    <message>
        <source>No edit mode</source>
        <translation>Без манипулятора</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Перемещение</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Поворот</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Bounding cubes</source>
        <translation>Ограничивающие кубы</translation>
    </message>
    <message>
        <source>Magnet</source>
        <translation>Магнит</translation>
    </message>
    <message>
        <source>Random angle</source>
        <translation>Случайный угол</translation>
    </message>
    <message>
        <source>Random size</source>
        <translation>Случайный размер</translation>
    </message>
    <message>
        <source>&amp;Grid</source>
        <translation>&amp;Сетка</translation>
    </message>
    <message>
        <source>Perspective camera</source>
        <translation>Перспективная камера</translation>
    </message>
    <message>
        <source>Isometric camera</source>
        <translation>Изометрическая камера</translation>
    </message>
    <message>
        <source>Top camera</source>
        <translation>Камера сверху</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Стандартная</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Edit map</source>
        <translation>Правка карты</translation>
    </message>
    <message>
        <source>&amp;Frame Selection</source>
        <translation>&amp;Показать выделенное</translation>
    </message>
    <message>
        <source>Nothing is selected to frame</source>
        <translation>Нечего показать: ничего не выделено</translation>
    </message>
    <message>
        <source>Frame &amp;All</source>
        <translation>Показать &amp;всё</translation>
    </message>
    <message>
        <source>Nothing placed: drop the object on the ground</source>
        <translation>Ничего не поставлено: отпустите объект над землёй</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Отменить</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Повторить</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>Recent &amp;Files</source>
        <translation>&amp;Недавние файлы</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>&amp;Toolbars and Docking Windows</source>
        <translation>&amp;Панели инструментов и окна</translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation>&amp;Строка состояния</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Вырезать</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>Вст&amp;авить</translation>
    </message>
    <message>
        <source>Paste &amp;Here</source>
        <translation>Вставить &amp;здесь</translation>
    </message>
    <message>
        <source>Ctrl+Shift+V</source>
        <translation>Ctrl+Shift+V</translation>
    </message>
    <message>
        <source>&amp;Duplicate</source>
        <translation>&amp;Дублировать</translation>
    </message>
    <message>
        <source>Ctrl+D</source>
        <translation>Ctrl+D</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Выделить &amp;всё</translation>
    </message>
    <message>
        <source>Nothing pasted: the clipboard holds %1 MB, more than a map&apos;s objects</source>
        <translation>Ничего не вставлено: в буфере обмена %1 МБ, больше, чем могут занимать объекты карты</translation>
    </message>
    <message>
        <source>Nothing pasted: %1</source>
        <translation>Ничего не вставлено: %1</translation>
    </message>
    <message>
        <source>The language changes at the next start</source>
        <translation>Язык сменится при следующем запуске</translation>
    </message>
    <message>
        <source>System language</source>
        <translation>Язык системы</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Язык</translation>
    </message>
    <message>
        <source>Reading the library %p%</source>
        <translation>Чтение библиотеки %p%</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Place %1</source>
        <translation>Поставить: %1</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Дублирование</translation>
    </message>
    <message>
        <source>Select &amp;None</source>
        <translation>&amp;Снять выделение</translation>
    </message>
    <message>
        <source>Ctrl+Shift+A</source>
        <translation>Ctrl+Shift+A</translation>
    </message>
    <message>
        <source>&amp;Invert Selection</source>
        <translation>&amp;Обратить выделение</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>ПРОП</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>ЦИФР</translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation>ПРКР</translation>
    </message>
    <message>
        <source>&amp;Hide Selection</source>
        <translation>&amp;Скрыть выделенное</translation>
    </message>
    <message>
        <source>Hide &amp;Others</source>
        <translation>Скрыть &amp;остальное</translation>
    </message>
    <message>
        <source>Shift+H</source>
        <translation>Shift+H</translation>
    </message>
    <message>
        <source>Show Hidden &amp;Objects</source>
        <translation>Показать скрытые &amp;объекты</translation>
    </message>
    <message>
        <source>Alt+H</source>
        <translation>Alt+H</translation>
    </message>
    <message>
        <source>&amp;Lock Selection</source>
        <translation>&amp;Закрепить выделенное</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>&amp;Unlock All</source>
        <translation>&amp;Открепить всё</translation>
    </message>
    <message>
        <source>Ctrl+Shift+L</source>
        <translation>Ctrl+Shift+L</translation>
    </message>
    <message>
        <source>Hel&amp;p</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>Select Sa&amp;me</source>
        <translation>Выбрать &amp;такие же</translation>
    </message>
    <message>
        <source>&amp;Property Value</source>
        <translation>По &amp;значению свойства</translation>
    </message>
    <message>
        <source>Same &amp;Kind</source>
        <translation>Того же &amp;типа</translation>
    </message>
    <message>
        <source>&amp;Replace Kind...</source>
        <translation>&amp;Заменить тип...</translation>
    </message>
    <message>
        <source>Grid Step S&amp;maller</source>
        <translation>&amp;Мельче шаг сетки</translation>
    </message>
    <message>
        <source>Grid Step La&amp;rger</source>
        <translation>&amp;Крупнее шаг сетки</translation>
    </message>
    <message>
        <source>Nudge &amp;Left</source>
        <translation>Сдвинуть &amp;влево</translation>
    </message>
    <message>
        <source>Nudge &amp;Right</source>
        <translation>Сдвинуть в&amp;право</translation>
    </message>
    <message>
        <source>Nudge &amp;Forward</source>
        <translation>Сдвинуть в&amp;перёд</translation>
    </message>
    <message>
        <source>Nudge &amp;Back</source>
        <translation>Сдвинуть &amp;назад</translation>
    </message>
    <message>
        <source>Nudge &amp;Up</source>
        <translation>Сдвинуть в&amp;верх</translation>
    </message>
    <message>
        <source>Nudge &amp;Down</source>
        <translation>Сдвинуть в&amp;низ</translation>
    </message>
    <message>
        <source>Nothing is selected to nudge</source>
        <translation>Ничего не выбрано для сдвига</translation>
    </message>
    <message>
        <source>Align Min %1</source>
        <translation>Выровнять по минимуму %1</translation>
    </message>
    <message>
        <source>Align Centre %1</source>
        <translation>Выровнять по центру %1</translation>
    </message>
    <message>
        <source>Align Max %1</source>
        <translation>Выровнять по максимуму %1</translation>
    </message>
    <message>
        <source>Distribute %1</source>
        <translation>Распределить по %1</translation>
    </message>
    <message>
        <source>Drop to &amp;Surface</source>
        <translation>Опустить на &amp;поверхность</translation>
    </message>
    <message>
        <source>Ali&amp;gn</source>
        <translation>Вы&amp;ровнять</translation>
    </message>
    <message>
        <source>Dis&amp;tribute</source>
        <translation>Рас&amp;пределить</translation>
    </message>
    <message>
        <source>N&amp;udge</source>
        <translation>С&amp;двинуть</translation>
    </message>
    <message>
        <source>Rest on Surfaces</source>
        <translation>Ставить на поверхности</translation>
    </message>
    <message>
        <source>Turn to Surface Normal</source>
        <translation>Поворачивать по нормали поверхности</translation>
    </message>
    <message>
        <source>Local Axes</source>
        <translation>Локальные оси</translation>
    </message>
    <message>
        <source>&amp;Scripts</source>
        <translation>С&amp;ценарии</translation>
    </message>
    <message>
        <source>Script &amp;Console</source>
        <translation>&amp;Консоль сценариев</translation>
    </message>
    <message>
        <source>&amp;Reload Extensions</source>
        <translation>&amp;Перезагрузить расширения</translation>
    </message>
    <message>
        <source>Open &amp;Extensions Folder</source>
        <translation>Открыть папку &amp;расширений</translation>
    </message>
    <message>
        <source>E&amp;xport As</source>
        <translation>&amp;Экспорт как</translation>
    </message>
    <message>
        <source>%1 (*.%2)...</source>
        <translation>%1 (*.%2)...</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Без имени</translation>
    </message>
    <message>
        <source>Export As %1</source>
        <translation>Экспорт: %1</translation>
    </message>
    <message>
        <source>%1 (*.%2)</source>
        <translation>%1 (*.%2)</translation>
    </message>
    <message>
        <source>Exported %1</source>
        <translation>Экспортировано: %1</translation>
    </message>
    <message>
        <source>The map was not exported: %1</source>
        <translation>Карта не экспортирована: %1</translation>
    </message>
    <message>
        <source>&amp;Group</source>
        <translation>&amp;Сгруппировать</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Сгруппировать</translation>
    </message>
    <message>
        <source>U&amp;ngroup</source>
        <translation>Р&amp;азгруппировать</translation>
    </message>
    <message>
        <source>Ctrl+Shift+G</source>
        <translation>Ctrl+Shift+G</translation>
    </message>
    <message>
        <source>Ungroup</source>
        <translation>Разгруппировать</translation>
    </message>
    <message>
        <source>No group is selected</source>
        <translation>Группа не выбрана</translation>
    </message>
    <message>
        <source>Duplicate &amp;Linked</source>
        <translation>Дублировать со &amp;связью</translation>
    </message>
    <message>
        <source>Ctrl+Alt+D</source>
        <translation>Ctrl+Alt+D</translation>
    </message>
    <message>
        <source>Duplicate Linked</source>
        <translation>Дублировать со связью</translation>
    </message>
    <message>
        <source>Make &amp;Unique</source>
        <translation>Сделать &amp;независимой</translation>
    </message>
    <message>
        <source>Make Unique</source>
        <translation>Сделать независимой</translation>
    </message>
    <message>
        <source>No linked copy is selected</source>
        <translation>Связанная копия не выбрана</translation>
    </message>
    <message>
        <source>Nothing grouped: a linked copy holds objects, not groups</source>
        <translation>Ничего не сгруппировано: связанная копия содержит объекты, а не группы</translation>
    </message>
    <message>
        <source>Nothing placed: drop the prefab on the ground</source>
        <translation>Ничего не поставлено: бросьте префаб на землю</translation>
    </message>
    <message>
        <source>Save Group as &amp;Prefab...</source>
        <translation>Сохранить группу как &amp;префаб...</translation>
    </message>
    <message>
        <source>Update Pre&amp;fab</source>
        <translation>Обновить пре&amp;фаб</translation>
    </message>
    <message>
        <source>The prefab file holds this copy now</source>
        <translation>Файл префаба теперь хранит эту копию</translation>
    </message>
    <message>
        <source>Select one group to save as a prefab</source>
        <translation>Выберите одну группу, чтобы сохранить её как префаб</translation>
    </message>
    <message>
        <source>Save Group as Prefab</source>
        <translation>Сохранить группу как префаб</translation>
    </message>
    <message>
        <source>Prefab name (in %1):</source>
        <translation>Имя префаба (в %1):</translation>
    </message>
    <message>
        <source>Save as Prefab</source>
        <translation>Сохранить как префаб</translation>
    </message>
    <message>
        <source>Saved as the prefab %1</source>
        <translation>Сохранено как префаб %1</translation>
    </message>
    <message>
        <source>Copies &amp;Linked</source>
        <translation>Копии &amp;связанные</translation>
    </message>
    <message>
        <source>Duplicate and Shift+drag copy a whole group as a linked copy</source>
        <translation>Дублирование и перетаскивание с Shift копируют целую группу как связанную копию</translation>
    </message>
</context>
<context>
    <name>CMapObjectListModel</name>
    <message>
        <source>%1 (hidden)</source>
        <translation>%1 (скрыт)</translation>
    </message>
    <message>
        <source>%1 (locked)</source>
        <translation>%1 (закреплён)</translation>
    </message>
    <message>
        <source>%1  [%2]</source>
        <translation>%1  [%2]</translation>
    </message>
</context>
<context>
    <name>COutputList</name>
    <message>
        <source>Popup</source>
        <translation>Меню</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Очистить</translation>
    </message>
    <message>
        <source>&amp;Hide</source>
        <translation>&amp;Скрыть</translation>
    </message>
    <message>
        <source>Copy output</source>
        <translation>Копировать вывод</translation>
    </message>
    <message>
        <source>Clear output</source>
        <translation>Очистить вывод</translation>
    </message>
</context>
<context>
    <name>COutputWnd</name>
    <message>
        <source>Output</source>
        <translation>Вывод</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Сборка</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Отладка</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Build output is being displayed here.</source>
        <translation>Здесь выводятся сообщения сборки.</translation>
    </message>
    <message>
        <source>Debug output is being displayed here.</source>
        <translation>Здесь выводятся сообщения отладки.</translation>
    </message>
    <message>
        <source>Find output is being displayed here.</source>
        <translation>Здесь выводятся результаты поиска.</translation>
    </message>
</context>
<context>
    <name>CPropertiesWnd</name>
    <message>
        <source>Properties</source>
        <translation>Свойства</translation>
    </message>
    <message>
        <source>Properties Window</source>
        <translation>Окно свойств</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Приложение</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>Выделение</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Внешний вид</translation>
    </message>
    <message>
        <source>3D Look</source>
        <translation>Объёмный вид</translation>
    </message>
    <message>
        <source>Specifies the window&apos;s font will be non-bold and controls will have a 3D border</source>
        <translation>Шрифт окна будет не жирным, а у элементов управления будет объёмная рамка</translation>
    </message>
    <message>
        <source>Border</source>
        <translation>Рамка</translation>
    </message>
    <message>
        <source>Dialog Frame</source>
        <translation>Рамка диалога</translation>
    </message>
    <message>
        <source>One of: None, Thin, Resizable, or Dialog Frame</source>
        <translation>Одно из: нет, тонкая, изменяемая или рамка диалога</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Thin</source>
        <translation>Тонкая</translation>
    </message>
    <message>
        <source>Resizable</source>
        <translation>Изменяемая</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Specifies the text that will be displayed in the window&apos;s title bar</source>
        <translation>Текст, который будет показан в заголовке окна</translation>
    </message>
    <message>
        <source>Window Size</source>
        <translation>Размер окна</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Высота</translation>
    </message>
    <message>
        <source>Specifies the window&apos;s height</source>
        <translation>Высота окна</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>Specifies the window&apos;s width</source>
        <translation>Ширина окна</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Specifies the default font for the window</source>
        <translation>Шрифт окна по умолчанию</translation>
    </message>
    <message>
        <source>Use System Font</source>
        <translation>Системный шрифт</translation>
    </message>
    <message>
        <source>Specifies that the window uses MS Shell Dlg font</source>
        <translation>Окно использует шрифт MS Shell Dlg</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>Разное</translation>
    </message>
    <message>
        <source>(Name)</source>
        <translation>(Имя)</translation>
    </message>
    <message>
        <source>Window Color</source>
        <translation>Цвет окна</translation>
    </message>
    <message>
        <source>Specifies the default window color</source>
        <translation>Цвет окна по умолчанию</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Значок</translation>
    </message>
    <message>
        <source>Specifies the window icon</source>
        <translation>Значок окна</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
    <message>
        <source>Hierarchy</source>
        <translation>Иерархия</translation>
    </message>
    <message>
        <source>First sub-level</source>
        <translation>Первый подуровень</translation>
    </message>
    <message>
        <source>Second sub-level</source>
        <translation>Второй подуровень</translation>
    </message>
    <message>
        <source>Item %1</source>
        <translation>Элемент %1</translation>
    </message>
    <message>
        <source>Value %1</source>
        <translation>Значение %1</translation>
    </message>
    <message>
        <source>This is a description</source>
        <translation>Это описание</translation>
    </message>
</context>
<context>
    <name>CPropertyGrid</name>
    <message>
        <source>Property</source>
        <translation>Свойство</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
</context>
<context>
    <name>CScriptConsole</name>
    <message>
        <source>Script Console</source>
        <translation>Консоль сценариев</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Выполнить</translation>
    </message>
    <message>
        <source>Run the line (Enter)</source>
        <translation>Выполнить строку (Enter)</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>JavaScript, e.g. map.objects.length</source>
        <translation>JavaScript, например map.objects.length</translation>
    </message>
    <message>
        <source>Scripts are not available here.</source>
        <translation>Сценарии здесь недоступны.</translation>
    </message>
</context>
<context>
    <name>CTraceView</name>
    <message>
        <source>Trace View</source>
        <translation>Маршруты</translation>
    </message>
    <message>
        <source>New item</source>
        <translation>Новый элемент</translation>
    </message>
    <message>
        <source>Delete item</source>
        <translation>Удалить элемент</translation>
    </message>
    <message>
        <source>wp %1</source>
        <translation>тчк %1</translation>
    </message>
    <message>
        <source>path %1</source>
        <translation>путь %1</translation>
    </message>
    <message>
        <source>node %1</source>
        <translation>узел %1</translation>
    </message>
</context>
<context>
    <name>ContextMenu</name>
    <message>
        <source>Cu&amp;t	Ctrl+X</source>
        <translation>&amp;Вырезать	Ctrl+X</translation>
    </message>
    <message>
        <source>&amp;Copy	Ctrl+C</source>
        <translation>&amp;Копировать	Ctrl+C</translation>
    </message>
    <message>
        <source>&amp;Paste	Ctrl+V</source>
        <translation>Вст&amp;авить	Ctrl+V</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Открыть</translation>
    </message>
    <message>
        <source>Open &amp;With....</source>
        <translation>Открыть &amp;с помощью....</translation>
    </message>
    <message>
        <source>&amp;Compile</source>
        <translation>&amp;Компилировать</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>&amp;Свойства...</translation>
    </message>
</context>
<context>
    <name>CustomPropertyBar</name>
    <message>
        <source>Property name</source>
        <translation>Имя свойства</translation>
    </message>
    <message>
        <source>Add Property</source>
        <translation>Добавить свойство</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Переименовать</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Type the new property&apos;s name first</source>
        <translation>Сначала введите имя нового свойства</translation>
    </message>
    <message>
        <source>The selection already has a property &quot;%1&quot;</source>
        <translation>У выделенного уже есть свойство «%1»</translation>
    </message>
    <message>
        <source>Choose a custom property&apos;s row first</source>
        <translation>Сначала выберите строку свойства</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is declared by the kind: give it a value instead</source>
        <translation>«%1» задано типом: дайте ему значение</translation>
    </message>
    <message>
        <source>Pick Target</source>
        <translation>Указать цель</translation>
    </message>
    <message>
        <source>Click the object this reference names in the 3D view or the File View (Esc: cancel)</source>
        <translation>Щёлкните объект, на который указывает ссылка, в 3D-виде или в списке объектов (Esc: отмена)</translation>
    </message>
    <message>
        <source>Click the object &quot;%1&quot; refers to, in the 3D view or the File View (Esc: cancel)</source>
        <translation>Щёлкните объект, на который указывает «%1», в 3D-виде или в списке объектов (Esc: отмена)</translation>
    </message>
</context>
<context>
    <name>CustomToolBar</name>
    <message>
        <source>Customize...</source>
        <translation>Настройка...</translation>
    </message>
</context>
<context>
    <name>CustomizeDialog</name>
    <message>
        <source>Customize</source>
        <translation>Настройка</translation>
    </message>
    <message>
        <source>&amp;Toolbars</source>
        <translation>&amp;Панели</translation>
    </message>
    <message>
        <source>&amp;Commands</source>
        <translation>&amp;Команды</translation>
    </message>
    <message>
        <source>&amp;Keyboard</source>
        <translation>К&amp;лавиатура</translation>
    </message>
    <message>
        <source>Toolbar name</source>
        <translation>Имя панели</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Создать</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Переименовать</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>Remove &amp;button</source>
        <translation>Убрать &amp;кнопку</translation>
    </message>
    <message>
        <source>&amp;Add to toolbar</source>
        <translation>&amp;Добавить на панель</translation>
    </message>
    <message>
        <source>Drag a command onto a toolbar, or choose a toolbar and add it:</source>
        <translation>Перетащите команду на панель или выберите панель и добавьте её:</translation>
    </message>
    <message>
        <source>A&amp;ssign</source>
        <translation>&amp;Назначить</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>&amp;Убрать</translation>
    </message>
    <message>
        <source>Shortcut:</source>
        <translation>Сочетание клавиш:</translation>
    </message>
    <message>
        <source>(separator)</source>
        <translation>(разделитель)</translation>
    </message>
    <message>
        <source>Custom %1</source>
        <translation>Своя %1</translation>
    </message>
    <message>
        <source>%1 was taken from &quot;%2&quot;.</source>
        <translation>Сочетание %1 отобрано у команды «%2».</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Клавиши</translation>
    </message>
</context>
<context>
    <name>DocumentManager</name>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Создать</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Открыть...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Сохранить</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Сохранить &amp;как...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Закрыть</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Сохранить изменения в %1?</translation>
    </message>
</context>
<context>
    <name>EditorScripts</name>
    <message>
        <source>Script still running</source>
        <translation>Сценарий ещё выполняется</translation>
    </message>
    <message>
        <source>The script %1 has been running for a while. The editor waits for it.</source>
        <translation>Сценарий %1 выполняется уже долго. Редактор ждёт его завершения.</translation>
    </message>
    <message>
        <source>Stop it? What it changed in its transaction is taken back.</source>
        <translation>Остановить его? Изменения его транзакции будут отменены.</translation>
    </message>
    <message>
        <source>Stop Script</source>
        <translation>Остановить сценарий</translation>
    </message>
    <message>
        <source>Wait</source>
        <translation>Ждать</translation>
    </message>
    <message>
        <source>No extensions are loaded.</source>
        <translation>Расширения не загружены.</translation>
    </message>
</context>
<context>
    <name>EngineMessages</name>
    <message>
        <source>It&apos;s used by path</source>
        <translation>Точка используется маршрутом</translation>
    </message>
</context>
<context>
    <name>FilterBox</name>
    <message>
        <source>Filter by name</source>
        <translation>Фильтр по имени</translation>
    </message>
</context>
<context>
    <name>GridDelegate</name>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Other...</source>
        <translation>Другой...</translation>
    </message>
</context>
<context>
    <name>HistoryPane</name>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>New map</source>
        <translation>Новая карта</translation>
    </message>
</context>
<context>
    <name>LibraryFolders</name>
    <message>
        <source>The library folder %1 does not exist.</source>
        <translation>Папки библиотеки %1 не существует.</translation>
    </message>
    <message>
        <source>Reading the library folder %1...</source>
        <translation>Чтение папки библиотеки %1...</translation>
    </message>
    <message>
        <source>The folder %1 holds no model files that can be read (glTF, GLB or OBJ, in subfolders that name their groups).</source>
        <translation>В папке %1 нет файлов моделей, которые можно прочитать (glTF, GLB или OBJ в подпапках, названных по группам).</translation>
    </message>
    <message>
        <source>%1: the prefab folder cannot be made there</source>
        <translation>%1: здесь нельзя создать папку префабов</translation>
    </message>
</context>
<context>
    <name>MapEditorWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>Recent &amp;Files</source>
        <translation>&amp;Недавние файлы</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>&amp;About MapEditor...</source>
        <translation>&amp;О программе MapEditor...</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>Autosave every N minutes (0 turns it off):</source>
        <translation>Автосохранение каждые N минут (0 отключает):</translation>
    </message>
    <message>
        <source>Undo steps kept:</source>
        <translation>Хранить шагов отмены:</translation>
    </message>
    <message>
        <source>min</source>
        <translation>мин</translation>
    </message>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>A properties.json that declares the built-in kinds&apos; properties and defaults</source>
        <translation>Файл properties.json со свойствами встроенных типов и их значениями по умолчанию</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Обзор...</translation>
    </message>
    <message>
        <source>Properties of the built-in kinds:</source>
        <translation>Свойства встроенных типов:</translation>
    </message>
    <message>
        <source>Properties of the built-in kinds</source>
        <translation>Свойства встроенных типов</translation>
    </message>
    <message>
        <source>Property definitions (*.json)</source>
        <translation>Описания свойств (*.json)</translation>
    </message>
    <message>
        <source>Where Save Group as Prefab writes and the Class View&apos;s Prefabs folder reads</source>
        <translation>Куда пишет «Сохранить группу как префаб» и откуда читает папка «Префабы» в Class View</translation>
    </message>
    <message>
        <source>Prefab folder</source>
        <translation>Папка префабов</translation>
    </message>
    <message>
        <source>Prefab folder:</source>
        <translation>Папка префабов:</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Autosave failed: %1</source>
        <translation>Автосохранение не удалось: %1</translation>
    </message>
    <message>
        <source>an untitled map</source>
        <translation>карты без имени</translation>
    </message>
    <message>
        <source>The editor did not end cleanly. A backup of %1 from %2 is there.</source>
        <translation>Редактор не был закрыт как следует. Есть резервная копия %1 от %2.</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Позже</translation>
    </message>
    <message>
        <source>The backup of %1 cannot be read.</source>
        <translation>Резервную копию %1 не удаётся прочитать.</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>Сохранение %1...</translation>
    </message>
    <message>
        <source>%1 is read-only.
Replace it anyway?</source>
        <translation>Файл %1 только для чтения.
Всё равно заменить его?</translation>
    </message>
    <message>
        <source>The clipboard holds no objects</source>
        <translation>В буфере обмена нет объектов</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Открытие %1...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>info</source>
        <translation>сведения</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>предупреждение</translation>
    </message>
    <message>
        <source>error</source>
        <translation>ошибка</translation>
    </message>
    <message>
        <source>The output is being displayed in rows of a list view</source>
        <translation>Вывод показывается строками списка,</translation>
    </message>
    <message>
        <source>but you can change the way it is displayed as you wish...</source>
        <translation>но способ показа можно изменить по своему желанию...</translation>
    </message>
    <message>
        <source>Position X</source>
        <translation>Позиция X</translation>
    </message>
    <message>
        <source>Position Y</source>
        <translation>Позиция Y</translation>
    </message>
    <message>
        <source>Position Z</source>
        <translation>Позиция Z</translation>
    </message>
    <message>
        <source>Yaw</source>
        <translation>Рыскание</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Тангаж</translation>
    </message>
    <message>
        <source>Roll</source>
        <translation>Крен</translation>
    </message>
    <message>
        <source>Scale X</source>
        <translation>Масштаб X</translation>
    </message>
    <message>
        <source>Scale Y</source>
        <translation>Масштаб Y</translation>
    </message>
    <message>
        <source>Scale Z</source>
        <translation>Масштаб Z</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>«%1» не является числом</translation>
    </message>
    <message>
        <source>%1 is beyond what a map can hold</source>
        <translation>Значение %1 не помещается в карту</translation>
    </message>
    <message>
        <source>Objects</source>
        <translation>Объекты</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Выделено</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>A value typed here goes to every selected object.</source>
        <translation>Введённое здесь значение получат все выделенные объекты.</translation>
    </message>
    <message>
        <source>Shown when every selected object has the same; typed, given to all.</source>
        <translation>Показано, когда у всех выделенных объектов оно одинаково; введённое получат все.</translation>
    </message>
    <message>
        <source>Object</source>
        <translation>Объект</translation>
    </message>
    <message>
        <source>Names need not be unique: objects are told apart by their id.</source>
        <translation>Имена могут повторяться: объекты различаются по идентификатору.</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>(unknown) %1</source>
        <translation>(неизвестный) %1</translation>
    </message>
    <message>
        <source>The library object it is made of.</source>
        <translation>Объект библиотеки, из которого он сделан.</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Группа</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(нет)</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Идентификатор</translation>
    </message>
    <message>
        <source>Degrees: yaw about Y, pitch about X, roll about Z.</source>
        <translation>Градусы: рыскание вокруг Y, тангаж вокруг X, крен вокруг Z.</translation>
    </message>
    <message>
        <source>Waypoint</source>
        <translation>Точка маршрута</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Номер</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Параметр</translation>
    </message>
    <message>
        <source>The radius it is drawn and picked with.</source>
        <translation>Радиус, с которым точка рисуется и выбирается.</translation>
    </message>
    <message>
        <source>path %1</source>
        <translation>путь %1</translation>
    </message>
    <message>
        <source>Used by</source>
        <translation>Используется путями</translation>
    </message>
    <message>
        <source>(no path)</source>
        <translation>(ни одним путём)</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>Узел</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Путь</translation>
    </message>
    <message>
        <source>Nodes</source>
        <translation>Узлы</translation>
    </message>
    <message>
        <source>Waypoints</source>
        <translation>Точки маршрута</translation>
    </message>
    <message>
        <source>The waypoints of its nodes, in order.</source>
        <translation>Точки маршрута его узлов по порядку.</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Карта</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>(untitled)</source>
        <translation>(без имени)</translation>
    </message>
    <message>
        <source>(unknown kinds)</source>
        <translation>(неизвестные виды)</translation>
    </message>
    <message>
        <source>Paths</source>
        <translation>Пути</translation>
    </message>
    <message>
        <source>Set %1</source>
        <translation>Изменить: %1</translation>
    </message>
    <message>
        <source>A scale must be above 0</source>
        <translation>Масштаб должен быть больше 0</translation>
    </message>
    <message>
        <source>A parameter must be above 0</source>
        <translation>Параметр должен быть больше 0</translation>
    </message>
    <message>
        <source>X %1  Y %2  Z %3</source>
        <translation>X %1  Y %2  Z %3</translation>
    </message>
    <message numerus="yes">
        <source>%n objects</source>
        <translation>
            <numerusform>%n объект</numerusform>
            <numerusform>%n объекта</numerusform>
            <numerusform>%n объектов</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 objects, %2 waypoints, %3 paths</source>
        <translation>Объектов: %1, точек маршрута: %2, путей: %3</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выбор</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Размещение</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Перемещение</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Поворот</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Fly speed %1 units/s</source>
        <translation>Скорость полёта %1 ед./с</translation>
    </message>
    <message>
        <source>1 object</source>
        <translation>1 объект</translation>
    </message>
    <message>
        <source>%1 objects</source>
        <translation>%1 объектов</translation>
    </message>
    <message>
        <source>Add Layer %1</source>
        <translation>Добавить слой %1</translation>
    </message>
    <message>
        <source>Delete Layer %1</source>
        <translation>Удалить слой %1</translation>
    </message>
    <message>
        <source>Move Layer %1</source>
        <translation>Переместить слой %1</translation>
    </message>
    <message>
        <source>Move %1 to Layer %2</source>
        <translation>Перенести %1 в слой %2</translation>
    </message>
    <message>
        <source>Show Layers Again</source>
        <translation>Показать слои снова</translation>
    </message>
    <message>
        <source>Isolate Layer %1</source>
        <translation>Только слой %1</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Скрыть %1</translation>
    </message>
    <message>
        <source>Show %1</source>
        <translation>Показать %1</translation>
    </message>
    <message>
        <source>Lock %1</source>
        <translation>Закрепить %1</translation>
    </message>
    <message>
        <source>Unlock %1</source>
        <translation>Открепить %1</translation>
    </message>
    <message>
        <source>, %1 hidden</source>
        <translation>, скрыто: %1</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>Удалить %1</translation>
    </message>
    <message>
        <source>Rename %1</source>
        <translation>Переименовать %1</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Whole number</source>
        <translation>Целое число</translation>
    </message>
    <message>
        <source>Yes or no</source>
        <translation>Да или нет</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <source>0 (none)</source>
        <translation>0 (нет)</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Свои свойства</translation>
    </message>
    <message>
        <source>Add one with the fields above</source>
        <translation>Добавьте свойство полями выше</translation>
    </message>
    <message>
        <source>A custom property: the game reads it from the map.</source>
        <translation>Своё свойство: игра читает его из карты.</translation>
    </message>
    <message>
        <source>Replace Kind</source>
        <translation>Заменить тип</translation>
    </message>
    <message>
        <source>The kind&apos;s default (greyed); a typed value becomes the object&apos;s own.</source>
        <translation>Значение типа по умолчанию (серое); введённое станет собственным значением объекта.</translation>
    </message>
    <message>
        <source>An object cannot refer to itself</source>
        <translation>Объект не может ссылаться на себя</translation>
    </message>
    <message>
        <source>Grid %1</source>
        <translation>Сетка %1</translation>
    </message>
    <message>
        <source>Nudge</source>
        <translation>Сдвиг</translation>
    </message>
    <message>
        <source>Select the objects to drop</source>
        <translation>Выберите объекты, которые нужно опустить</translation>
    </message>
    <message>
        <source>Select three or more objects to distribute</source>
        <translation>Для распределения выберите три объекта или больше</translation>
    </message>
    <message>
        <source>Select two or more objects to align</source>
        <translation>Для выравнивания выберите два объекта или больше</translation>
    </message>
    <message>
        <source>Nothing moved: the objects are lined up already, or locked</source>
        <translation>Ничего не сдвинуто: объекты уже выровнены или заблокированы</translation>
    </message>
    <message>
        <source>Moved %1 (%2, %3, %4)</source>
        <translation>Сдвиг %1 (%2, %3, %4)</translation>
    </message>
    <message>
        <source>Distance %1</source>
        <translation>Расстояние %1</translation>
    </message>
    <message>
        <source>Script error: %1</source>
        <translation>Ошибка сценария: %1</translation>
    </message>
    <message>
        <source>Select one group to copy linked</source>
        <translation>Выберите одну группу для связанной копии</translation>
    </message>
    <message>
        <source>A group holding groups cannot be copied linked</source>
        <translation>Группу, в которой есть группы, нельзя скопировать со связью</translation>
    </message>
    <message numerus="yes">
        <source>%1 (linked: %n copies)</source>
        <translation>
            <numerusform>%1 (связана: %n копия)</numerusform>
            <numerusform>%1 (связана: %n копии)</numerusform>
            <numerusform>%1 (связана: %n копий)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, open</source>
        <translation>%1, открыта</translation>
    </message>
    <message>
        <source>In group</source>
        <translation>В группе</translation>
    </message>
    <message>
        <source>A click picks the whole group; a double-click opens it to pick its members.</source>
        <translation>Щелчок выбирает всю группу; двойной щелчок открывает её, чтобы выбирать её объекты.</translation>
    </message>
    <message>
        <source>In %1: %2</source>
        <translation>В %1: %2</translation>
    </message>
    <message>
        <source>Group name</source>
        <translation>Имя группы</translation>
    </message>
    <message>
        <source>Linked copies</source>
        <translation>Связанные копии</translation>
    </message>
    <message>
        <source>An edit inside one copy is made in all; Edit &gt; Make Unique separates this one.</source>
        <translation>Правка в одной копии делается во всех; Правка &gt; Сделать независимой отделяет эту.</translation>
    </message>
    <message>
        <source>Select one group to save as a prefab</source>
        <translation>Выберите одну группу, чтобы сохранить её как префаб</translation>
    </message>
    <message>
        <source>A prefab named %1 exists already: choose another name, or place it and use Update Prefab</source>
        <translation>Префаб %1 уже есть: выберите другое имя или поставьте его и обновите префаб</translation>
    </message>
    <message>
        <source>Select a placed prefab, or open one</source>
        <translation>Выберите поставленный префаб или откройте его</translation>
    </message>
    <message>
        <source>%1 (changed here)</source>
        <translation>%1 (изменён здесь)</translation>
    </message>
    <message>
        <source>%1 (file missing)</source>
        <translation>%1 (файла нет)</translation>
    </message>
    <message>
        <source>Prefab</source>
        <translation>Префаб</translation>
    </message>
    <message>
        <source>The prefab file is not in the prefab folder: a box stands in for it, and the map keeps its place.</source>
        <translation>Файла префаба нет в папке префабов: вместо него стоит ящик, а карта хранит его место.</translation>
    </message>
    <message>
        <source>Placed from the prefab folder; Edit &gt; Update Prefab writes this copy into the file.</source>
        <translation>Поставлен из папки префабов; Правка &gt; Обновить префаб записывает эту копию в файл.</translation>
    </message>
</context>
<context>
    <name>ReplaceKindDialog</name>
    <message>
        <source>Replace Kind</source>
        <translation>Заменить тип</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
</context>
</TS>
