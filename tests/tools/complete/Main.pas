unit Main;
interface
uses Utils;
type
  TMain = class
    procedure Run;
  end;
implementation
procedure TMain.Run;
var C: TCounter;
begin
  C.Free;
  Greet('x'); Shout(True);
  Shout(C.Count > 0); Greet('(', C.Count);
end;
end.
