unit Generics;
{$mode objfpc}
interface
type
  generic TBox<T> = class
  public
    Value: T;
    procedure Put(const A: T);
  end;
  TIntBox = specialize TBox<Integer>;
var
  Boxes: array of specialize TBox<string>;
implementation
procedure TBox.Put(const A: T); begin end;
procedure Use;
begin
  Boxes[0].Put('');
  specialize TBox<Integer>.Create.Put(1);
  TIntBox.Create.Put(1);
end;
end.
