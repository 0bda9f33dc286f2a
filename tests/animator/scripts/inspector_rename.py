"""inspector_rename.txt: walk, run and idle (whose next is run); the saved rename."""
import panels


def setup(folder):
    one = {0: {0: [(1, 6, 0, 0)]}}
    panels.coloured(folder, [panels.anim("walk", one), panels.anim("run", one), panels.anim("idle", one, nxt="run")])


def check(folder, output):
    text = panels.saved(folder)
    assert 'anim name="walk 2"' in text, text
    assert 'next="walk 2"' in text and 'anim name="run"' not in text, text
