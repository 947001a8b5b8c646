// Hand-written syntax-tree XML in the parser's format: header line, one
// element per node, upper-case names, position and value attributes.
#pragma once

namespace iw::completion::test {

// A unit exercising the unit level, a class with repeated visibility blocks,
// a generic class, an enumeration, a record with a pointer to it, a class
// helper and routine bodies with locals.
inline constexpr const char* kShapesXml = R"(<?xml version="1.0"?>
<UNIT line="1" col="1" name="Demo.Shapes">
  <INTERFACE begin_line="3" begin_col="1" end_line="60" end_col="1">
    <USES begin_line="5" begin_col="1" end_line="5" end_col="40">
      <UNIT line="5" col="6" name="Sample.Text.Parsing"/>
      <UNIT line="5" col="23" name="classes"/>
    </USES>
    <CONSTANTS line="7" col="1">
      <CONSTANT line="8" col="3">
        <NAME line="8" col="3" value="Greeting"/>
        <TYPE line="8" col="13" name="string"/>
        <VALUE line="8" col="22">
          <EXPRESSION line="8" col="22">
            <LITERAL line="8" col="26" value="Hi	there" type="string"/>
          </EXPRESSION>
        </VALUE>
      </CONSTANT>
      <CONSTANT line="9" col="3">
        <NAME line="9" col="3" value="MaxSize"/>
        <VALUE line="9" col="13">
          <EXPRESSION line="9" col="13">
            <LITERAL line="9" col="13" value="10" type="numeric"/>
          </EXPRESSION>
        </VALUE>
      </CONSTANT>
    </CONSTANTS>
    <VARIABLES line="11" col="1">
      <VARIABLE line="12" col="3">
        <NAME line="12" col="3" value="Count"/>
        <TYPE line="12" col="10" name="Integer"/>
      </VARIABLE>
    </VARIABLES>
    <TYPESECTION line="14" col="1">
      <TYPEDECL begin_line="15" begin_col="3" end_line="30" end_col="3" name="TShape">
        <TYPE line="15" col="12" type="class">
          <TYPE line="15" col="18" name="TObject"/>
          <FIELD line="16" col="5">
            <NAME line="16" col="5" value="FLoose"/>
            <TYPE line="16" col="13" name="Byte"/>
          </FIELD>
          <PRIVATE line="17" col="3" visibility="true">
            <FIELD line="18" col="5">
              <NAME line="18" col="5" value="FA"/>
              <TYPE line="18" col="9" name="Integer"/>
            </FIELD>
          </PRIVATE>
          <PUBLIC line="19" col="3" visibility="true">
            <METHOD begin_line="20" begin_col="5" end_line="21" end_col="5" kind="constructor" name="Create"/>
            <PROPERTY line="21" col="5" name="Area">
              <TYPE line="21" col="19" name="Double"/>
              <READ line="21" col="26"/>
            </PROPERTY>
          </PUBLIC>
          <PRIVATE line="22" col="3" visibility="true">
            <FIELD line="23" col="5">
              <NAME line="23" col="5" value="FB"/>
              <TYPE line="23" col="9" name="Integer"/>
            </FIELD>
          </PRIVATE>
          <PROTECTED line="24" col="3" visibility="true">
            <METHOD begin_line="25" begin_col="5" end_line="26" end_col="5" kind="function" name="Calc">
              <RETURNTYPE line="25" col="20">
                <TYPE line="25" col="20" name="Double"/>
              </RETURNTYPE>
            </METHOD>
          </PROTECTED>
          <PUBLIC line="26" col="3" visibility="true">
            <METHOD begin_line="27" begin_col="5" end_line="28" end_col="5" class="true" kind="procedure" name="Draw">
              <PARAMETERS line="27" col="24">
                <PARAMETER line="27" col="25" kind="const">
                  <NAME line="27" col="31" value="ACanvas"/>
                  <TYPE line="27" col="40" name="TCanvas"/>
                </PARAMETER>
                <PARAMETER line="27" col="49">
                  <NAME line="27" col="49" value="AScale"/>
                  <TYPE line="27" col="57" name="Double"/>
                </PARAMETER>
              </PARAMETERS>
            </METHOD>
          </PUBLIC>
          <PRIVATE line="28" col="3" visibility="true">
            <FIELD line="29" col="5">
              <NAME line="29" col="5" value="FC"/>
              <TYPE line="29" col="9" name="Integer"/>
            </FIELD>
          </PRIVATE>
        </TYPE>
      </TYPEDECL>
      <TYPEDECL begin_line="31" begin_col="3" end_line="36" end_col="3" name="TBox">
        <TYPEPARAMS line="31" col="7">
          <TYPEPARAM line="31" col="8">
            <TYPE line="31" col="8" name="T"/>
          </TYPEPARAM>
        </TYPEPARAMS>
        <TYPE line="31" col="14" type="class">
          <PUBLIC line="32" col="3" visibility="true">
            <FIELD line="33" col="5">
              <NAME line="33" col="5" value="Value"/>
              <TYPE line="33" col="12" name="T"/>
            </FIELD>
            <METHOD begin_line="34" begin_col="5" end_line="35" end_col="5" kind="procedure" name="Put">
              <PARAMETERS line="34" col="18">
                <PARAMETER line="34" col="19" kind="var">
                  <NAME line="34" col="23" value="AItem"/>
                </PARAMETER>
              </PARAMETERS>
            </METHOD>
          </PUBLIC>
        </TYPE>
      </TYPEDECL>
      <TYPEDECL begin_line="37" begin_col="3" end_line="38" end_col="3" name="TColor">
        <TYPE line="37" col="12" name="enum">
          <IDENTIFIER line="37" col="13" name="clRed"/>
          <IDENTIFIER line="37" col="20" name="clGreen"/>
          <IDENTIFIER line="37" col="29" name="clBlue"/>
        </TYPE>
      </TYPEDECL>
      <TYPEDECL begin_line="39" begin_col="3" end_line="40" end_col="3" name="PPoint">
        <TYPE line="39" col="12" type="pointer">
          <TYPE line="39" col="13" name="TPoint"/>
        </TYPE>
      </TYPEDECL>
      <TYPEDECL begin_line="40" begin_col="3" end_line="43" end_col="3" name="TPoint">
        <TYPE line="40" col="12" type="record">
          <FIELD line="41" col="5">
            <NAME line="41" col="5" value="X"/>
            <TYPE line="41" col="11" name="Integer"/>
          </FIELD>
          <FIELD line="41" col="8">
            <NAME line="41" col="8" value="Y"/>
            <TYPE line="41" col="11" name="Integer"/>
          </FIELD>
        </TYPE>
      </TYPEDECL>
      <TYPEDECL begin_line="44" begin_col="3" end_line="47" end_col="3" name="TShapeHelper">
        <TYPE line="44" col="18" type="class">
          <HELPER line="44" col="24">
            <TYPE line="44" col="35" name="TShape"/>
          </HELPER>
          <PUBLIC line="45" col="3" visibility="true">
            <METHOD begin_line="46" begin_col="5" end_line="47" end_col="3" kind="function" name="Describe">
              <RETURNTYPE line="46" col="24">
                <TYPE line="46" col="24" name="string"/>
              </RETURNTYPE>
            </METHOD>
          </PUBLIC>
        </TYPE>
      </TYPEDECL>
      <TYPEDECL begin_line="48" begin_col="3" end_line="48" end_col="20" name="TEmpty"/>
    </TYPESECTION>
    <METHOD begin_line="50" begin_col="1" end_line="51" end_col="1" kind="function" name="Area">
      <PARAMETERS line="50" col="14">
        <PARAMETER line="50" col="15">
          <NAME line="50" col="15" value="AShape"/>
          <TYPE line="50" col="23" name="TShape"/>
        </PARAMETER>
      </PARAMETERS>
      <RETURNTYPE line="50" col="33">
        <TYPE line="50" col="33" name="Double"/>
      </RETURNTYPE>
    </METHOD>
  </INTERFACE>
  <IMPLEMENTATION begin_line="60" begin_col="1" end_line="90" end_col="1">
    <USES begin_line="62" begin_col="1" end_line="62" end_col="12">
      <UNIT line="62" col="6" name="Math"/>
    </USES>
    <VARIABLES line="64" col="1">
      <VARIABLE line="65" col="3">
        <NAME line="65" col="3" value="Hidden"/>
        <TYPE line="65" col="11" name="Integer"/>
      </VARIABLE>
    </VARIABLES>
    <METHOD begin_line="67" begin_col="1" end_line="85" end_col="1" kind="function" name="TShape.Calc">
      <RETURNTYPE line="67" col="30">
        <TYPE line="67" col="30" name="Double"/>
      </RETURNTYPE>
      <VARIABLES line="68" col="1">
        <VARIABLE line="69" col="3">
          <NAME line="69" col="3" value="I"/>
          <TYPE line="69" col="6" name="Integer"/>
        </VARIABLE>
      </VARIABLES>
      <CONSTANTS line="70" col="1">
        <CONSTANT line="71" col="3">
          <NAME line="71" col="3" value="Eps"/>
          <VALUE line="71" col="9">
            <EXPRESSION line="71" col="9">
              <LITERAL line="71" col="9" value="0.5" type="numeric"/>
            </EXPRESSION>
          </VALUE>
        </CONSTANT>
      </CONSTANTS>
      <VARIABLES line="72" col="1">
        <VARIABLE line="73" col="3">
          <NAME line="73" col="3" value="J"/>
          <TYPE line="73" col="6" name="Double"/>
        </VARIABLE>
      </VARIABLES>
      <TYPESECTION line="74" col="1">
        <TYPEDECL begin_line="75" begin_col="3" end_line="76" end_col="3" name="TLocal">
          <TYPE line="75" col="12" type="record">
            <FIELD line="75" col="19">
              <NAME line="75" col="19" value="Z"/>
              <TYPE line="75" col="22" name="Byte"/>
            </FIELD>
          </TYPE>
        </TYPEDECL>
      </TYPESECTION>
      <METHOD begin_line="77" begin_col="3" end_line="80" end_col="3" kind="procedure" name="Inner">
        <STATEMENTS begin_line="78" begin_col="3" end_line="79" end_col="6"/>
      </METHOD>
      <STATEMENTS begin_line="80" begin_col="1" end_line="84" end_col="4">
        <ASSIGN line="81" col="3"/>
      </STATEMENTS>
    </METHOD>
    <METHOD begin_line="86" begin_col="1" end_line="89" end_col="1" kind="function" name="Area">
      <STATEMENTS begin_line="87" begin_col="1" end_line="88" end_col="4"/>
    </METHOD>
  </IMPLEMENTATION>
</UNIT>
)";

}  // namespace iw::completion::test
