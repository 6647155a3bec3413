<?xml version="1.0" encoding="utf-8"?>
<!-- SPDX-License-Identifier: LGPL-2.1-or-later -->
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Help</name>
    <message>
        <location filename="../WindowHelp.cpp" line="23"/>
        <source>Sorelume manual</source>
        <translation>Sorelume 使い方</translation>
    </message>
    <message>
        <location filename="../WindowHelp.cpp" line="43"/>
        <source>&lt;p&gt;&lt;b&gt;Sorelume %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Turns Japanese text into Japanese Braille: kana, digits and letters in standard Japanese Braille, kanji as 8-dot Kantenji. It shows the Braille as dot art and as Unicode Braille, puts it on the clipboard and sends it to a pin display or to a Braille display driven by BRLTTY.&lt;/p&gt;&lt;p&gt;Free software under the GNU Lesser General Public License, version 2.1 or later.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Sorelume %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;日本語の文を点字に変換します。かな・数字・英字は日本の点字、漢字は8点の漢点字です。点字を点の図とUnicode点字で表示し、クリップボードに入れ、ピンディスプレイやBRLTTYの点字ディスプレイに送ります。&lt;/p&gt;&lt;p&gt;GNU 劣等一般公衆利用許諾書（LGPL）バージョン2.1以降のもとで配布されるフリーソフトウェアです。&lt;/p&gt;</translation>
    </message>
    <message>
        <location filename="../WindowHelp.cpp" line="52"/>
        <source>About Sorelume</source>
        <translation>Sorelumeについて</translation>
    </message>
</context>
<context>
    <name>sorelume::MainWindow</name>
    <message>
        <location filename="../MainWindow.cpp" line="241"/>
        <source>&amp;Convert</source>
        <translation>変換(&amp;C)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="242"/>
        <source>&amp;Read the text again</source>
        <translation>入力文字の再読み上げ(&amp;R)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="243"/>
        <source>C&amp;lear</source>
        <translation>クリア(&amp;L)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="244"/>
        <source>Copy as &amp;Unicode Braille</source>
        <translation>Unicode点字でコピー(&amp;U)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="246"/>
        <source>&amp;Quit</source>
        <translation>終了(&amp;Q)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="247"/>
        <source>Choose the pin &amp;display model</source>
        <translation>ピンディスの機種設定(&amp;D)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="251"/>
        <source>&amp;Previous Braille line</source>
        <translation>前の点字行(&amp;P)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="253"/>
        <source>&amp;Next Braille line</source>
        <translation>次の点字行(&amp;N)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="255"/>
        <source>Pan the pin display &amp;left</source>
        <translation>ピンディスを行の始めへ(&amp;L)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="257"/>
        <source>Pan the pin display &amp;right</source>
        <translation>ピンディスを行の終わりへ(&amp;R)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="270"/>
        <source>&amp;Larger Braille</source>
        <translation>点字を大きく(&amp;B)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="271"/>
        <source>&amp;Smaller Braille</source>
        <translation>点字を小さく(&amp;S)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="272"/>
        <source>&amp;Usual size</source>
        <translation>元の大きさ(&amp;U)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="273"/>
        <source>&amp;Key help</source>
        <translation>キーの説明(&amp;K)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="274"/>
        <source>&amp;Manual</source>
        <translation>使い方(&amp;M)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="275"/>
        <source>&amp;About Sorelume</source>
        <translation>Sorelumeについて(&amp;A)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="303"/>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="311"/>
        <source>&amp;Display</source>
        <translation>表示(&amp;D)</translation>
    </message>
    <message>
        <location filename="../MainWindow.cpp" line="319"/>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
</context>
</TS>
