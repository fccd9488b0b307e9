import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import 'src/test-support';
import { Checkbox } from './Checkbox';
import { Select } from './Select';

afterEach(cleanup);

const OPTIONS = [
  { value: 'a', label: 'Alpha' },
  { value: 'b', label: 'Beta', icon: <span data-testid="beta-icon" /> },
];

describe('kit controls inside a clickable row', () => {
  it.each([
    ['a chosen value', 'a', 'Alpha', false],
    ['no chosen value', '', 'Pick one', false],
    ['a chosen value, its menu set up on first use,', 'a', 'Alpha', true],
    ['no chosen value, its menu set up on first use,', '', 'Pick one', true],
  ])('a select shows %s on its trigger and hands over the choice without clicking the row', (_name, value, shown, deferMenu) => {
    const onChange = vi.fn();
    const onRow = vi.fn();
    render(
      <div onClick={onRow} onPointerDown={onRow}>
        <Select aria-label="Letter" value={value} options={OPTIONS} onChange={onChange} placeholder="Pick one" deferMenu={deferMenu} />
      </div>,
    );
    const trigger = screen.getByRole('button', { name: 'Letter' });
    expect(trigger.textContent).toBe(shown);
    fireEvent.pointerDown(trigger, { button: 0, pointerType: 'mouse' });
    const beta = screen.getByRole('menuitemradio', { name: 'Beta' });
    expect(screen.getByTestId('beta-icon')).toBeTruthy();
    fireEvent.click(beta);
    expect(onChange).toHaveBeenCalledWith('b');
    expect(onRow).not.toHaveBeenCalled();
  });

  it.each(['Enter', ' ', 'ArrowDown'])('a select whose menu is set up on first use opens from the keyboard (%j) without reaching the row', async (key) => {
    const onRow = vi.fn();
    render(
      <div onKeyDown={onRow}>
        <Select aria-label="Letter" value="a" options={OPTIONS} onChange={vi.fn()} deferMenu />
      </div>,
    );
    fireEvent.keyDown(screen.getByRole('button', { name: 'Letter' }), { key });
    expect(await screen.findByRole('menuitemradio', { name: 'Beta' })).toBeTruthy();
    expect(onRow).not.toHaveBeenCalled();
  });

  it('a checkbox toggles without clicking the row', () => {
    const onChange = vi.fn();
    const onRow = vi.fn();
    render(
      <div onClick={onRow}>
        <Checkbox aria-label="Select" checked={false} onCheckedChange={onChange} />
      </div>,
    );
    const box = screen.getByRole('checkbox', { name: 'Select' });
    expect(box.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(box);
    expect(onChange).toHaveBeenCalledWith(true);
    expect(onRow).not.toHaveBeenCalled();
  });
});
