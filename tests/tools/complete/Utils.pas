unit Utils;
interface
type
  TCounter = class
  public
    Count: Integer;
    procedure Reset;
  end;
procedure Greet(const AName: string; ATimes: Integer);
implementation
procedure TCounter.Reset;
begin
end;
procedure Greet(const AName: string; ATimes: Integer);
begin
end;
end.
