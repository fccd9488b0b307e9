import { closestCorners, pointerWithin, type CollisionDetection } from '@dnd-kit/core';

type Data = { type?: string } | undefined;

/**
 * A card lands on the card under the pointer, else on the column body under it; a column only
 * on another column. Without this a whole column's frame competes with the cards inside it.
 */
export const boardCollision: CollisionDetection = (args) => {
  const dragging = (args.active.data.current as Data)?.type;
  const containers = args.droppableContainers.filter((c) => {
    const type = (c.data.current as Data)?.type;
    return dragging === 'column' ? type === 'column' : type !== 'column';
  });
  const scoped = { ...args, droppableContainers: containers };
  const within = pointerWithin(scoped);
  const typeOf = (id: unknown) => (containers.find((c) => c.id === id)?.data.current as Data)?.type;
  const cards = within.filter((hit) => typeOf(hit.id) === 'card');
  if (cards.length) return cards;
  if (within.length) return within;
  return closestCorners(scoped);
};
